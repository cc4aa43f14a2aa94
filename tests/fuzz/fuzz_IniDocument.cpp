// The settings document: any bytes are read without harm, and a write changes the one line it
// touches (or adds lines) and no other byte, after which the written value reads back.
#include "FuzzTarget.h"

#include "settings/Cp932.h"
#include "settings/IniDocument.h"

#include <QByteArray>

namespace {

bool holdsLineEnd(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

// Text as the settings store hands it over: code page 932 that decodes and encodes unchanged.
bool isStoredText(const QByteArray& text)
{
    const QString decoded = Cp932::decode(text);
    const std::optional<QByteArray> again = Cp932::encode(decoded);
    return !decoded.contains(QChar(0xFFFD)) && again && *again == text;
}

// What the settings store refuses before it writes, because it would change the file's lines.
bool breaksStructure(const IniDocument::Write& write)
{
    if (holdsLineEnd(write.section) || holdsLineEnd(write.key) || holdsLineEnd(write.value))
        return true;
    if (write.section.contains(']') || write.key.contains('='))
        return true;
    const QByteArrayView key = IniDocument::trimmed(write.key);
    return !key.isEmpty() && (key.front() == '[' || key.front() == ';');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Three length bytes, the section, key and value, then the document.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.size() < 3)
        return 0;
    const qsizetype sectionLength = static_cast<unsigned char>(input[0]) % 24;
    const qsizetype keyLength = static_cast<unsigned char>(input[1]) % 24;
    const qsizetype valueLength = static_cast<unsigned char>(input[2]) % 48;
    qsizetype at = 3;
    const auto take = [&](qsizetype length) {
        const QByteArray part = input.mid(at, length);
        at += part.size();
        return part;
    };
    IniDocument::Write write{take(sectionLength), take(keyLength), take(valueLength)};
    const QByteArray before = input.mid(at);

    const IniDocument document(before);
    (void)document.value(IniDocument::trimmed(write.section), IniDocument::trimmed(write.key));

    if (breaksStructure(write) || !isStoredText(write.section) || !isStoredText(write.key) ||
        !isStoredText(write.value))
        return 0;
    const QByteArray after = document.applied({write});

    // The written value reads back.
    const IniDocument reread(after);
    const std::optional<QByteArrayView> value =
        reread.value(IniDocument::trimmed(write.section), IniDocument::trimmed(write.key));
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(*value == IniDocument::trimmed(write.value));

    // Whatever differs between the two files lies within one line of the old file.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    FUZZ_CHECK(!holdsLineEnd(QByteArrayView(before).sliced(prefix, before.size() - prefix - suffix)));

    // Writing the same again changes nothing.
    FUZZ_CHECK(reread.applied({write}) == after);

    // A batch gives the file its writes one by one give, blanks around the values included: here
    // the write, then the same key with the value's second half behind a blank.
    const IniDocument::Write second{write.section, write.key,
                                    ' ' + write.value.sliced(write.value.size() / 2)};
    if (isStoredText(second.value))
        FUZZ_CHECK(document.applied({write, second}) == reread.applied({second}));
    return 0;
}
