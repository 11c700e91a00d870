// The steps "FEAT" and "CheckFeat": what the server offers besides the
// commands every server knows. Asked once per login, kept for the session.
#include "engine/Session.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

// The feature words of a FEAT reply: one feature per continuation line,
// which begins with a blank ("211-Features:", " MLST type*;size*;", " UTF8",
// "211 End"). The word is what the line starts with, in upper case.
std::set<std::string> FeatureWords(const std::vector<std::string>& replyLines)
{
    std::set<std::string> words;
    for (const std::string& line : replyLines) {
        if (line.empty() || line[0] != ' ')
            continue;
        const std::size_t b = line.find_first_not_of(' ');
        if (b == std::string::npos)
            continue;
        const std::size_t e = line.find(' ', b);
        std::string word = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
        for (char& c : word)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        words.insert(word);
    }
    return words;
}

// The facts of MLSD lines this program reads.
constexpr const char* kWantedFacts[] = {"type", "size", "modify", "perm", "unix.mode", "unix.owner", "unix.group"};

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The facts to ask for with OPTS MLST: those of ours the server's MLST line
// offers, spelled as it spells them. Empty when it sends them all already
// (a '*' marks a fact that is on).
std::string MlstFactsToAskFor(const std::vector<std::string>& replyLines)
{
    for (const std::string& line : replyLines) {
        const std::size_t b = line.find_first_not_of(' ');
        if (line.empty() || line[0] != ' ' || b == std::string::npos || LowerAscii(line.substr(b, 5)) != "mlst ")
            continue;
        std::string facts;
        bool missing = false;
        std::string offered = line.substr(b + 5);
        for (std::size_t at = 0; at < offered.size();) {
            const std::size_t semi = offered.find(';', at);
            std::string fact = offered.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
            at = semi == std::string::npos ? offered.size() : semi + 1;
            const bool on = !fact.empty() && fact.back() == '*';
            if (on)
                fact.pop_back();
            const std::string lower = LowerAscii(fact);
            if (std::none_of(std::begin(kWantedFacts), std::end(kWantedFacts),
                             [&](const char* w) { return lower == w; }))
                continue;
            facts += fact + ";";
            missing = missing || !on;
        }
        return missing ? facts : std::string();
    }
    return {};
}

std::string Joined(const std::set<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

void Session::v_FTPFeat()
{
    Trace(TraceId::v_FTPFeat);
    features_.clear();
    listStyleChosen_ = false;  // SYST chooses the style anew
    if (!g_Connected) {
        v_FTPNext();
        return;
    }
    SetStatus(gsPassOrSyst);
    PushStep("CheckFeat");
    ftp_.SetLocalFileName("FEAT");
    StartRequest([this] { ftp_.Quote(); });
}

void Session::v_FTPCheckFeat()
{
    // A server without FEAT answers 500 or 502: it offers nothing beyond the basics.
    features_ = ftp_.StatusCode() == 211 ? FeatureWords(ftp_.ReplyLines()) : std::set<std::string>{};
    Trace(TraceId::v_FTPCheckFeat, {.text = Joined(features_)});
    PushStep("SYST");
    // Facts a server offers but does not send unless asked (the rights of
    // pyftpdlib's entries, for one) are asked for.
    if (const std::string facts = MlstFactsToAskFor(ftp_.ReplyLines()); !facts.empty() && HasFeature("MLST"))
        PushStep("CMD OPTS MLST " + facts);
    if (g_Connected && HasFeature("UTF8")) {
        // Servers that speak UTF-8 only when asked are asked now; names then
        // travel as UTF-8 both ways.
        ftp_.SetLocalFileName("OPTS UTF8 ON");
        StartRequest([this] { ftp_.Quote(); });
        return;
    }
    v_FTPNext();
}

std::string Session::RemoteNameFor(const std::string& localName) const
{
    bool latin1Names = false;
    for (int i = 0; i < RemotePane.count(); ++i) {
        const std::string listed = RemotePane.PaneItemName(i);
        if (platform::isUtf8(listed))
            continue;
        latin1Names = true;
        if (platform::localFileNameOf(listed) == localName)
            return listed;  // back under the bytes it came with
    }
    if (latin1Names && !HasFeature("UTF8")) {
        if (auto bytes = platform::cp1252BytesOf(localName))
            return *bytes;
    }
    return localName;
}

}  // namespace engine
