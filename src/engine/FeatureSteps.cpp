// The steps "FEAT" and "CheckFeat": what the server offers besides the
// commands every server knows. Asked once per login, kept for the session.
#include "engine/Session.h"

#include "platform/CodePage.h"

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
