/*
 * Writes a self-contained HTML page. It starts with the head, title and style, then gives each
 * disk a section with its figures and a nested list of folders and files, and ends with a script
 * that filters names and opens every folder for printing. A disk's rows are kept until endDisk.
 * There the whole tree is built, folder sizes are summed bottom up, and the list is written out,
 * with the buffer flushed as it grows.
 */
#include "core/export/HtmlWriter.h"

#include "core/export/ExportTree.h"
#include "core/text/SaturatingSum.h"
#include "core/text/SizeText.h"
#include "core/text/VisibleText.h"

namespace orvandel {

namespace {

// The policy lets the page load nothing from elsewhere and allows only its own inline style and
// script.
constexpr const char* kHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)html";

constexpr const char* kStyle = R"html(</title>
<style>
body{font:14px/1.4 sans-serif;margin:1em 2em;color:#111;background:#fff}
h1{font-size:1.4em}h2{font-size:1.15em;margin:1.2em 0 .2em}
.meta{color:#555;margin:0 0 .4em}
.custom{color:#0000c0}
#filter{font:inherit;padding:.25em .4em;width:24em;max-width:100%}
ul.tree,ul.tree ul{list-style:none;margin:0;padding-left:1.2em}
ul.tree{padding-left:0}
li.f{padding-left:1.1em}
summary{cursor:pointer}
.s,.t{color:#555;margin-left:.8em;font-size:.92em}
.n{white-space:pre-wrap}
@media print{#filter,#count{display:none}body{margin:0;font-size:10pt}summary{list-style:none}li{break-inside:avoid}}
</style>
</head>
<body>
<h1>)html";

// Closes the heading and adds the filter box and match counter that the script in kTail drives.
constexpr const char* kFilter = R"html(</h1>
<p><input id="filter" type="search" placeholder="Filter names" aria-label="Filter names"> <span id="count"></span></p>
)html";

// Entries are visited last to first, so every folder knows whether one of
// its contents matched before its own turn comes.
constexpr const char* kTail = R"html(<script>
(function(){
var box=document.getElementById('filter'),count=document.getElementById('count'),items=null,timer=0;
function prepare(){
 items=Array.prototype.slice.call(document.querySelectorAll('ul.tree li'));
 for(var i=0;i<items.length;i++){var li=items[i],n=li.querySelector('.n'),d=li.firstElementChild;
  li._n=n?n.textContent.toLowerCase():'';li._d=d&&d.tagName==='DETAILS'?d:null;
  li._p=li.parentNode.closest('li');li._k=false;}
}
function apply(){
 if(!items)prepare();
 var t=box.value.trim().toLowerCase(),shown=0;
 for(var i=items.length-1;i>=0;i--){var li=items[i],sub=li._k;li._k=false;
  var keep=!t||sub||li._n.indexOf(t)>=0;li.hidden=!keep;
  if(keep){shown++;if(t&&li._p)li._p._k=true;}
  if(li._d)li._d.open=!!(t&&sub);}
 count.textContent=t?shown+' shown':'';
}
box.addEventListener('input',function(){clearTimeout(timer);timer=setTimeout(apply,150);});
var opened=[];
window.addEventListener('beforeprint',function(){var all=document.querySelectorAll('details');
 for(var i=0;i<all.length;i++)if(!all[i].open){all[i].open=true;opened.push(all[i]);}});
window.addEventListener('afterprint',function(){while(opened.length)opened.pop().open=false;});
})();
</script>
</body>
</html>
)html";

} // namespace

QString HtmlWriter::shownText(const QString& text)
{
    return visibleText(text);
}

// The title is written twice: once into the title element, then after the style sheet into the
// page's h1.
HtmlWriter::HtmlWriter(QIODevice& device, const QString& title, const QLocale& locale)
    : ExportWriter(device), m_locale(locale)
{
    buffer() += kHead;
    text(title);
    buffer() += kStyle;
    text(title);
    buffer() += kFilter;
}

// Text passes through shownText first and is then escaped, so markup characters in names show
// literally: a<b&c becomes a&lt;b&amp;c. Quotes are escaped too, so the same text can sit inside
// an attribute value.
void HtmlWriter::text(const QString& plain)
{
    const QString shown = shownText(plain);
    QString escaped;
    escaped.reserve(shown.size() + 16);
    for (const QChar c : shown) {
        switch (c.unicode()) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        case '\'': escaped += QLatin1String("&#39;"); break;
        default: escaped += c;
        }
    }
    buffer() += escaped.toUtf8();
}

void HtmlWriter::date(const QString& stored)
{
    const QString iso = m_dates.convert(stored);
    // A text that is no date comes back as it was and is shown as it is.
    if (iso == stored || iso.isEmpty()) {
        text(stored);
        return;
    }
    // The ISO form goes into the datetime attribute for machines, while the stored text stays what
    // the reader sees.
    buffer() += "<time datetime=\"";
    buffer() += iso.toLatin1();
    buffer() += "\">";
    text(stored);
    buffer() += "</time>";
}

// Starts a fresh disk: rows and archive members left from the previous disk are dropped, and room
// is reserved for entryCount rows.
void HtmlWriter::beginDisk(const DiskRecord& disk, std::int64_t entryCount)
{
    m_disk = disk;
    m_rows.clear();
    m_members.clear();
    m_rows.reserve(static_cast<std::size_t>(entryCount));
}

// Rows are only collected here; nothing is written until endDisk, because a folder's size needs
// all of its contents.
void HtmlWriter::entry(const EntryRecord& entry)
{
    m_rows.push_back(entry);
}

void HtmlWriter::endDisk()
{
    const ExportTree tree(m_rows);
    const std::vector<ExportTree::Line> lines = tree.lines();

    // A folder's size is what its contents hold; children come after their
    // folder in lines, so walking backwards sums each before its folder.
    // The totals count what the volume holds: members of an archive are
    // counted apart, and take no room beside their archive.
    std::vector<std::int64_t> bytes(m_rows.size(), 0);
    std::int64_t files = 0, folders = 0, total = 0, insideFiles = 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::size_t row = static_cast<std::size_t>(it->row);
        // Rows whose ID is in m_members are archive members; addSaturated below keeps a total that
        // reaches the top of int64 there instead of wrapping.
        const bool member = m_members.contains(m_rows[row].id);
        if (m_rows[row].type == EntryType::File) {
            bytes[row] = m_rows[row].size;
            if (member) {
                ++insideFiles;
            } else {
                total = addSaturated(total, m_rows[row].size);
                ++files;
            }
        } else {
            // Members still add their size to the folder they hang under, so a folder's shown size
            // includes what its archives declare.
            for (const int child : tree.children(it->row))
                bytes[row] = addSaturated(bytes[row], bytes[static_cast<std::size_t>(child)]);
            // Folders inside archives are not counted among the disk's folders.
            if (!member)
                ++folders;
        }
    }

    QByteArray& out = buffer();
    out += "<section class=\"disk\">\n<h2><span class=\"label\">";
    text(m_disk.label);
    out += "</span>";
    if (!m_disk.customLabel.isEmpty()) {
        out += " <span class=\"custom\">";
        text(m_disk.customLabel);
        out += "</span>";
    }
    out += "</h2>\n<p class=\"meta\">Serial ";
    out += QByteArray::number(m_disk.serial);
    out += " &middot; ";
    out += QByteArray::number(static_cast<qlonglong>(files));
    out += files == 1 ? " file, " : " files, ";
    out += QByteArray::number(static_cast<qlonglong>(folders));
    out += folders == 1 ? " folder, " : " folders, ";
    text(totalSizeText(total, m_locale));
    // The count of files inside archives appears only when there is at least one.
    if (insideFiles > 0) {
        out += " &middot; ";
        text(m_locale.toString(insideFiles));
        out += insideFiles == 1 ? " file inside archives" : " files inside archives";
    }
    if (!m_disk.complete)
        out += " &middot; reading did not finish";
    out += "</p>\n<ul class=\"tree\">\n";

    // depth counts the details elements still open. Example: going from a line at depth 2 to one
    // at depth 0 closes two of them.
    int depth = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ExportTree::Line& line = lines[i];
        for (; depth > line.depth; --depth)
            out += "</ul></details></li>\n";
        const EntryRecord& entry = m_rows[static_cast<std::size_t>(line.row)];
        // An entry whose folder is not in the export (a search result) shows its whole path.
        const bool wholePath = line.depth == 0 && entry.fullPath.count(QLatin1Char('\\')) > 1;
        const QString& name = wholePath ? entry.fullPath : entry.name;
        const QString size = totalSizeText(bytes[static_cast<std::size_t>(line.row)], m_locale);
        // Since lines is depth first, a line has children exactly when the next line is deeper.
        const bool hasChildren = i + 1 < lines.size() && lines[i + 1].depth > line.depth;
        // A file that something hangs under is drawn as a folder so its children have a list to go
        // in; a folder with nothing under it gets an empty list that is closed at once.
        if (entry.type == EntryType::Directory || hasChildren) {
            out += "<li class=\"d\"><details><summary><span class=\"n\">";
            text(name);
            out += "</span><span class=\"s\">";
            text(size);
            out += "</span></summary><ul>";
            if (hasChildren) {
                out += '\n';
                ++depth;
                continue;
            }
            out += "</ul></details></li>\n";
        } else {
            out += "<li class=\"f\"><span class=\"n\">";
            text(name);
            out += "</span><span class=\"s\">";
            text(size);
            out += "</span><span class=\"t\">";
            date(entry.date);
            out += "</span></li>\n";
        }
        // The buffer is checked after every line, so a disk with many entries reaches the device
        // in pieces of about a megabyte.
        flushIfLarge();
    }
    // Closes every folder still open after the last line.
    for (; depth > 0; --depth)
        out += "</ul></details></li>\n";
    out += "</ul>\n</section>\n";
    m_rows.clear();
    m_members.clear();
}

// The script has to come after the lists it works on; the base finish then flushes what is left
// and reports any failed write.
bool HtmlWriter::finish()
{
    buffer() += kTail;
    return ExportWriter::finish();
}

} // namespace orvandel
