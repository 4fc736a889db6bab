#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include <initializer_list>

namespace orvandel {

// A set of file name endings (".zip", ".tar.gz"), matched ignoring letter
// case as QString::endsWith does. The walk asks it for every file, so it
// looks up the name's last one or two dotted parts instead of trying each
// ending in turn.
class NameEndings {
public:
    // Every ending begins with a dot and holds at most one more.
    NameEndings(std::initializer_list<const char*> endings);

    bool matches(QStringView name) const;

private:
    QSet<QString> m_endings; // case folded
    qsizetype m_longest = 0;
};

} // namespace orvandel
