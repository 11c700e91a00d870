#include "platform/CodePage.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace platform {

namespace {

struct CharSetCodePage {
    std::uint8_t charSet;
    const char* codePage;
};

// Windows font character sets and the code pages their texts are written in.
constexpr CharSetCodePage kCodePages[] = {
    {0, "CP1252"},     // ANSI
    {77, "MACINTOSH"}, // Mac
    {128, "CP932"},    // Shift-JIS
    {129, "CP949"},    // Hangul
    {130, "CP1361"},   // Johab
    {134, "CP936"},    // GB2312
    {136, "CP950"},    // Big5
    {161, "CP1253"},   // Greek
    {162, "CP1254"},   // Turkish
    {163, "CP1258"},   // Vietnamese
    {177, "CP1255"},   // Hebrew
    {178, "CP1256"},   // Arabic
    {186, "CP1257"},   // Baltic
    {204, "CP1251"},   // Russian
    {222, "CP874"},    // Thai
    {238, "CP1250"},   // Eastern Europe
    {255, "CP437"},    // OEM
};

const char* const kFallbackCodePage = "CP1252";

class Converter {
public:
    explicit Converter(const char* codePage) : cd_(iconv_open("UTF-8", codePage)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as possible; stops at the first byte that does not
    // start a valid sequence. Returns the bytes consumed.
    std::size_t convert(const char* in, std::size_t size, std::string& out)
    {
        char* source = const_cast<char*>(in);
        std::size_t left = size;
        std::vector<char> buffer(size * 4 + 16);
        while (left > 0) {
            char* target = buffer.data();
            std::size_t room = buffer.size();
            const std::size_t result = iconv(cd_, &source, &left, &target, &room);
            out.append(buffer.data(), target);
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno != E2BIG)
                break;  // EILSEQ or a sequence cut off at the end
        }
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return size - left;
    }

private:
    iconv_t cd_;
};

// The bytes that code pages such as CP1252 leave undefined become the
// character with the same number, so no byte is ever lost from a text.
void appendByteAsCharacter(unsigned char byte, std::string& out)
{
    out += QString(QChar(byte)).toStdString();
}

QString decodeWith(const char* codePage, const std::string& text)
{
    if (text.empty())
        return {};
    Converter converter(codePage);
    if (!converter.ok())
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    std::string utf8;
    std::size_t done = 0;
    while (done < text.size()) {
        done += converter.convert(text.data() + done, text.size() - done, utf8);
        if (done < text.size()) {
            appendByteAsCharacter(static_cast<unsigned char>(text[done]), utf8);
            ++done;
        }
    }
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}


}  // namespace

std::size_t utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

const char* codePageOfCharSet(std::uint8_t charSet)
{
    for (const CharSetCodePage& entry : kCodePages)
        if (entry.charSet == charSet)
            return entry.codePage;
    return kFallbackCodePage;
}

QString decodeCharSetText(const std::string& text, std::uint8_t charSet)
{
    return decodeWith(codePageOfCharSet(charSet), text);
}

QString decodeFileName(const std::string& name)
{
    QString result;
    std::size_t i = 0;
    while (i < name.size()) {
        // A run of UTF-8, then a run of bytes that are not, read as CP1252.
        std::size_t end = i;
        while (end < name.size() && utf8SequenceLength(name, end) > 0)
            end += utf8SequenceLength(name, end);
        result += QString::fromUtf8(name.data() + i, static_cast<qsizetype>(end - i));
        i = end;
        while (end < name.size() && utf8SequenceLength(name, end) == 0)
            ++end;
        result += decodeWith(kFallbackCodePage, name.substr(i, end - i));
        i = end;
    }
    return result;
}

}  // namespace platform

namespace platform {

bool isUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = utf8SequenceLength(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string localFileNameOf(const std::string& remoteName)
{
    if (isUtf8(remoteName))
        return remoteName;
    return decodeFileName(remoteName).toUtf8().toStdString();
}

std::optional<std::string> cp1252BytesOf(const std::string& utf8)
{
    iconv_t cd = iconv_open(kFallbackCodePage, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(utf8.size(), '\0');  // never longer than its UTF-8 form
    char* source = const_cast<char*>(utf8.data());
    std::size_t left = utf8.size();
    char* target = out.data();
    std::size_t room = out.size();
    const std::size_t result = iconv(cd, &source, &left, &target, &room);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1) || left != 0)
        return std::nullopt;
    out.resize(out.size() - room);
    return out;
}

}  // namespace platform
