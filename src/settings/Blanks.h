#pragma once

#include <QString>
#include <QStringView>

// The blanks that the program's text files put around names and items: space and tab. The
// full-width blank is a character like any other.
namespace Blanks {

constexpr bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The same blanks as bytes of code page 932 text: neither is ever part of a double-byte character.
constexpr bool isBlankByte(char byte)
{
    return byte == ' ' || byte == '\t';
}

inline QString withoutBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace Blanks
