// The Japanese list loader on any bytes, and both judges on every reading it keeps: each reading
// builds both machines, and following the romaji guide or the kana strokes key by key finishes it
// with the guide unchanged.
#include "FuzzTarget.h"

#include "japanese/JapaneseList.h"
#include "japanese/KanaMachine.h"
#include "japanese/RomajiMachine.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const JapaneseList::Load load =
        JapaneseList::parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    FUZZ_CHECK((load.status == JapaneseList::Status::Loaded) == !load.items.isEmpty());
    int checked = 0;
    for (const JapaneseList::Item& item : load.items) {
        if (++checked > 20)
            break;
        FUZZ_CHECK(!item.written.isEmpty() && !item.reading.isEmpty());
        for (const RomajiStyle style : {RomajiStyle::Hepburn, RomajiStyle::Kunrei}) {
            auto romaji = RomajiMachine::build(item.reading, {style, style == RomajiStyle::Kunrei});
            FUZZ_CHECK(romaji.has_value());
            const QString guide = romaji->guide();
            FUZZ_CHECK(guide.size() >= item.reading.size() / 2);
            for (qsizetype i = 0; i < guide.size(); ++i) {
                FUZZ_CHECK(!romaji->finished() && romaji->guide() == guide);
                FUZZ_CHECK(romaji->nextKey() == guide.at(i).toLatin1());
                FUZZ_CHECK(romaji->press(romaji->nextKey()) == KeyJudgement::Hit);
            }
            FUZZ_CHECK(romaji->finished() && romaji->kanaDone() == item.reading.size());
        }
        auto kana = KanaMachine::build(item.reading);
        FUZZ_CHECK(kana.has_value());
        while (const auto stroke = kana->nextStroke())
            FUZZ_CHECK(kana->press(*stroke) == KeyJudgement::Hit);
        FUZZ_CHECK(kana->finished() && kana->typed() == item.reading);
    }
    return 0;
}
