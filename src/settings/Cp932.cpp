#include "settings/Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace {

// glibc's converter for code page 932 is the Windows variant: 0x5C is the backslash (shown as the
// yen sign by Japanese fonts) and the NEC and IBM extensions are included.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_handle; }

private:
    iconv_t m_handle;
};

} // namespace

namespace Cp932 {

std::optional<QByteArray> encode(const QString& text)
{
    QByteArray output;
    if (text.isEmpty())
        return output;
    const Converter converter("CP932", "UTF-16LE");
    if (!converter.valid())
        return std::nullopt;

    QByteArray input(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    output.resize(text.size() * 2 + 16);
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    if (iconv(converter.handle(), &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    output.resize(output.size() - static_cast<qsizetype>(outLeft));
    return output;
}

QString decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const Converter converter("UTF-16LE", "CP932");
    if (!converter.valid())
        return QString::fromLatin1(bytes);

    QByteArray output(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());
    while (inLeft > 0) {
        if (iconv(converter.handle(), &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG)
            break; // cannot happen: every byte decodes to at most one UTF-16 unit
        // An invalid or truncated sequence: one replacement character for its first byte.
        if (outLeft < 2)
            break;
        out[0] = static_cast<char>(0xFD);
        out[1] = static_cast<char>(0xFF);
        out += 2;
        outLeft -= 2;
        ++in;
        --inLeft;
    }
    const auto written = static_cast<qsizetype>(output.size() - static_cast<qsizetype>(outLeft));
    return QString(reinterpret_cast<const QChar*>(output.constData()), written / 2);
}

} // namespace Cp932
