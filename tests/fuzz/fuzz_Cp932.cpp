// Code page 932 both ways: any bytes decode, and text that came from decoding encodes back to
// bytes that decode to the same text. A name check that accepts a name promises the same.
#include "FuzzTarget.h"

#include "settings/Cp932.h"
#include "users/UserRegistry.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = Cp932::decode(bytes);
    FUZZ_CHECK(text.size() <= bytes.size());
    if (!text.contains(QChar(0xFFFD))) {
        const std::optional<QByteArray> encoded = Cp932::encode(text);
        FUZZ_CHECK(encoded.has_value());
        FUZZ_CHECK(Cp932::decode(*encoded) == text);
    }

    // The same bytes read as UTF-16 text typed into the registration.
    QString typed(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(typed.data(), data, size / 2 * 2);
    const NameValidation validation = UserRegistry::validateNewName(typed);
    const QString taken = typed.left(UserRegistry::kNameLimit);
    if (validation.check == NameCheck::Ok) {
        const std::optional<QByteArray> encoded = Cp932::encode(taken);
        FUZZ_CHECK(encoded.has_value());
        FUZZ_CHECK(Cp932::decode(*encoded) == taken);
    } else if (validation.check == NameCheck::NotEncodable) {
        FUZZ_CHECK(!validation.character.isEmpty() && taken.contains(validation.character));
    }
    return 0;
}
