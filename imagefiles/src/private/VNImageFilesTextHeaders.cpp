#include "VNImageFilesTextHeaders.h"

#include <QtCore/QByteArray>

#include <cctype>
#include <limits>

namespace
{
// The coders read text a line at a time, each line cut into pieces of at most
// this many bytes, without its line feed (nor a carriage return before it).
constexpr int LineBytes = 4095;

// The bytes of a text file, read forwards.
class TextInput
{
public:
    TextInput(const char* bytes, size_t size)
        : m_bytes(bytes)
        , m_size(size)
    {
    }
    // The next byte, or -1 at the end.
    int Next() { return m_at < m_size ? static_cast<unsigned char>(m_bytes[m_at++]) : -1; }
    // The next piece of a line, up to its first zero byte (the coders read it
    // as a C string); false at the end.
    bool NextLine(QByteArray& line)
    {
        if (m_at >= m_size)
            return false;
        line.clear();
        bool cut = false;
        for (int i = 0; i < LineBytes && m_at < m_size; ++i)
        {
            const char c = m_bytes[m_at++];
            if (c == '\n')
            {
                if (!line.isEmpty() && line.endsWith('\r') && !cut)
                    line.chop(1);
                break;
            }
            cut = cut || c == '\0';
            if (!cut)
                line.append(c);
        }
        return true;
    }

private:
    const char* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

// A comment runs to the end of its line; gives the byte that ends it.
int SkipPnmComment(TextInput& input)
{
    int c = '#';
    while (c != -1 && c != '\n' && c != '\r')
        c = input.Next();
    return c;
}

// A number of a PNM header: blanks and comments before it are skipped, its
// value is held near the largest int, and the file ending in it or before it
// gives 0.
quint64 PnmInteger(TextInput& input)
{
    int c = 0;
    do
    {
        c = input.Next();
        if (c == -1)
            return 0;
        if (c == '#')
            c = SkipPnmComment(input);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r');
    constexpr quint64 largest = quint64(std::numeric_limits<int>::max());
    quint64 value = 0;
    while (c >= '0' && c <= '9')
    {
        const quint64 digit = quint64(c - '0');
        if (value <= largest / 10)
        {
            value *= 10;
            if (value <= largest - digit)
                value += digit;
        }
        c = input.Next();
        if (c == -1)
            return 0;
    }
    if (c == '#')
        SkipPnmComment(input);
    return value;
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void SkipSpaces(const QByteArray& text, int& at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
}

// A decimal number as the C library scans it: blanks, an optional sign, one
// digit at least; held at the largest value beyond the type, and a negative
// one taken modulo 2^64 for an unsigned field. False when no digit follows.
bool ScanNumber(const QByteArray& text, int& at, bool isSigned, qint64& signedValue, quint64& unsignedValue)
{
    SkipSpaces(text, at);
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const int first = at;
    quint64 magnitude = 0;
    bool over = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    {
        const quint64 digit = quint64(text[at] - '0');
        over = over || magnitude > (std::numeric_limits<quint64>::max() - digit) / 10;
        magnitude = magnitude * 10 + digit;
    }
    if (at == first)
        return false;
    if (isSigned)
    {
        const quint64 bound = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                       : quint64(std::numeric_limits<qint64>::max());
        if (over || magnitude > bound)
            signedValue = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        else
            signedValue = negative ? qint64(0 - magnitude) : qint64(magnitude);
        return true;
    }
    unsignedValue = over ? std::numeric_limits<quint64>::max() : negative ? 0 - magnitude : magnitude;
    return true;
}

// "#define <name> <signed number>" at the start of an XBM line; the name is
// scanned as at most 1024 bytes without blanks.
bool XbmDefine(const QByteArray& line, QByteArray& name, qint64& value)
{
    static const QByteArray keyword("#define");
    if (!line.startsWith(keyword))
        return false;
    int at = keyword.size();
    SkipSpaces(line, at);
    const int first = at;
    while (at < line.size() && at - first < 1024 && !IsSpace(line[at]))
        ++at;
    if (at == first)
        return false;
    name = line.mid(first, at - first);
    quint64 unused = 0;
    return ScanNumber(line, at, true, value, unused);
}

// The value of the next define whose name ends with the suffix, in any case.
bool XbmSide(TextInput& input, const QByteArray& suffix, qint64& side)
{
    QByteArray line;
    QByteArray name;
    qint64 value = 0;
    while (input.NextLine(line))
        if (XbmDefine(line, name, value) && name.size() >= suffix.size() &&
            name.right(suffix.size()).toLower() == suffix)
        {
            side = value;
            return true;
        }
    return false;
}
} // namespace

VNImageFilesHeaderSize PnmHeaderSize(const char* bytes, size_t size)
{
    TextInput input(bytes, size);
    // The magic number, "P" and the format digit.
    input.Next();
    input.Next();
    const quint64 columns = PnmInteger(input);
    const quint64 rows = PnmInteger(input);
    return VNImageFilesHeaderSize::Known(columns, rows);
}

VNImageFilesHeaderSize XbmHeaderSize(const char* bytes, size_t size)
{
    TextInput input(bytes, size);
    qint64 columns = 0;
    qint64 rows = 0;
    // The coder refuses sides below 1 itself.
    if (!XbmSide(input, "_width", columns) || !XbmSide(input, "_height", rows) || columns <= 0 || rows <= 0)
        return VNImageFilesHeaderSize();
    return VNImageFilesHeaderSize::Known(quint64(columns), quint64(rows));
}

VNImageFilesHeaderSize XpmHeaderSize(const char* bytes, size_t size)
{
    // The lines up to one that starts with "};", joined; lines that start
    // with '#' are left out before the first line kept.
    TextInput input(bytes, size);
    QByteArray text;
    QByteArray line;
    while (input.NextLine(line))
    {
        if (line.startsWith('#') && text.isEmpty())
            continue;
        if (line.startsWith("};"))
            break;
        text += line;
    }
    for (int quote = text.indexOf('"'); quote >= 0; quote = text.indexOf('"', quote + 1))
    {
        quint64 values[4] = {};
        int at = quote + 1;
        qint64 unused = 0;
        int count = 0;
        while (count < 4 && ScanNumber(text, at, false, unused, values[count]))
            ++count;
        if (count == 4)
            return VNImageFilesHeaderSize::Known(values[0], values[1]);
    }
    return VNImageFilesHeaderSize();
}
