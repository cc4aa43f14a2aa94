// Record lines and the numbers in them and in the totals: any text is split, joined and read as
// a number without harm, and a split line joins back to itself.
#include "FuzzTarget.h"

#include "settings/Cp932.h"
#include "settings/RecordLine.h"
#include "settings/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = Cp932::decode(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (const std::optional<RecordLine::Fields> fields = RecordLine::split(text)) {
        FUZZ_CHECK(RecordLine::join(*fields) == text);
        FUZZ_CHECK(!fields->hits.contains(u',') && !fields->misses.contains(u',') &&
                   !fields->score.contains(u',') && !fields->dateText.contains(u','));
        (void)RecordLine::recordNumber(fields->hits);
        (void)RecordLine::recordNumber(fields->score);
    } else {
        FUZZ_CHECK(text.count(u',') < 4);
    }
    const int16_t number = RecordLine::recordNumber(text);
    // Digits alone read as themselves, saturated to 16 bits.
    bool plain = !text.isEmpty() && text.size() <= 9;
    for (const QChar c : text)
        plain = plain && c >= u'0' && c <= u'9';
    if (plain)
        FUZZ_CHECK(number == std::min(text.toInt(), 32767));
    const int32_t total = userNumber(text);
    if (plain)
        FUZZ_CHECK(total == text.toInt());
    return 0;
}
