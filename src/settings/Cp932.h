#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Code page 932 (Windows-31J), the encoding of every file the program reads or writes.
namespace Cp932 {

// nullopt when the text holds a character that code page 932 cannot store.
std::optional<QByteArray> encode(const QString& text);
// Bytes that are not valid code page 932 decode to U+FFFD; decoding never fails.
QString decode(const QByteArray& bytes);

// First byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool isLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace Cp932
