#include "core/walk/NameEndings.h"

namespace orvandel {

NameEndings::NameEndings(std::initializer_list<const char*> endings)
{
    for (const char* ending : endings) {
        const QString folded = QString::fromLatin1(ending).toCaseFolded();
        m_endings.insert(folded);
        m_longest = std::max(m_longest, folded.size());
    }
}

bool NameEndings::matches(QStringView name) const
{
    // The last dot starts a one-part ending, the one before it a two-part
    // ending; an ending longer than the longest known cannot match.
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    if (lastDot < 0 || name.size() - lastDot > m_longest)
        return false;
    if (m_endings.contains(name.mid(lastDot).toString().toCaseFolded()))
        return true;
    if (lastDot == 0)
        return false;
    const qsizetype dotBefore = name.lastIndexOf(QLatin1Char('.'), lastDot - 1);
    if (dotBefore < 0 || name.size() - dotBefore > m_longest)
        return false;
    return m_endings.contains(name.mid(dotBefore).toString().toCaseFolded());
}

} // namespace orvandel
