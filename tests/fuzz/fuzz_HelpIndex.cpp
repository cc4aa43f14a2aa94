// The help index on any text: every page it names is a plain name inside the help folder, and a
// search finds only keywords of the index.
#include "FuzzTarget.h"

#include "app/HelpIndex.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<HelpIndex> index = HelpIndex::parse(text);
    if (!index)
        return 0;
    FUZZ_CHECK(HelpIndex::isPlainPageName(index->contentsPage()));
    for (const HelpKeyword& keyword : index->keywords()) {
        FUZZ_CHECK(HelpIndex::isPlainPageName(keyword.page));
        FUZZ_CHECK(!keyword.keyword.isEmpty());
    }
    // The last line's first word, typed into the search.
    const QString typed = text.section(QLatin1Char('\n'), -1).left(8);
    const QList<HelpKeyword> found = index->search(typed);
    FUZZ_CHECK(found.size() <= index->keywords().size());
    for (const HelpKeyword& keyword : found) {
        FUZZ_CHECK(
            std::any_of(index->keywords().cbegin(), index->keywords().cend(), [&](const HelpKeyword& own) {
                return own.keyword == keyword.keyword && own.page == keyword.page;
            }));
    }
    return 0;
}
