#include "core/walk/NameEndings.h"

#include <gtest/gtest.h>

using namespace orvandel;

namespace {

struct EndingCase {
    const char16_t* name;
    bool archive;
};

class NameEndingsTable : public ::testing::TestWithParam<EndingCase> {};

} // namespace

// The walk asks for every file whether it is an archive or a media file;
// the quick look-up must answer exactly as trying each ending with
// QString::endsWith ignoring case did.
TEST_P(NameEndingsTable, AnswersAsEndsWithIgnoringCase)
{
    const std::initializer_list<const char*> endings{".zip", ".7z", ".tar", ".tar.gz", ".tar.z", ".mkv"};
    const NameEndings quick(endings);
    const QString name = QString::fromUtf16(GetParam().name);
    bool tried = false;
    for (const char* ending : endings)
        tried = tried || name.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
    EXPECT_EQ(quick.matches(name), tried) << name.toStdString();
    EXPECT_EQ(tried, GetParam().archive) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameEndingsTable,
    ::testing::Values(EndingCase{u"a.zip", true}, EndingCase{u"A.ZIP", true}, EndingCase{u".zip", true},
                      EndingCase{u"zip", false}, EndingCase{u"a.zipx", false}, EndingCase{u"a.zi", false},
                      EndingCase{u"backup.tar.gz", true}, EndingCase{u"backup.TAR.Gz", true},
                      EndingCase{u"x.y.tar.gz", true}, EndingCase{u"a.gz", false}, EndingCase{u".gz", false},
                      EndingCase{u"a.tar.Z", true}, EndingCase{u"a.tar", true}, EndingCase{u"a.tar.", false},
                      EndingCase{u"a.", false}, EndingCase{u"", false}, EndingCase{u"a.7Z", true},
                      // The Kelvin sign folds to k, as endsWith ignoring case folds it.
                      EndingCase{u"film.m\u212Av", true}, EndingCase{u"\u00e4\u00f6.zip", true},
                      EndingCase{u"a.zip.txt", false}, EndingCase{u"a..zip", true}));
