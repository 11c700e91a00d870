#include "cli/ConsoleUi.h"

#include "platform/SafeText.h"

#include "engine/FtpUrl.h"

#include <cctype>
#include <iostream>
#include <ostream>

namespace cli {

void ConsoleUi::say(const std::string& line)
{
    if (quiet_)
        return;
    clearBar();
    // The console's own texts are plain ASCII: whatever else a line holds
    // came from the server.
    err_ << platform::EscapeForTerminal(line) << '\n';
    drawBar();
    err_ << std::flush;
}

// ---- the progress bar ----

void ConsoleUi::clearBar()
{
    if (!barShown_)
        return;
    err_ << "\r\033[K";
    barShown_ = false;
}

void ConsoleUi::drawBar()
{
    if (barText_.empty())
        return;
    err_ << '\r' << barText_ << "\033[K";
    barShown_ = true;
}

void ConsoleUi::ShowProgress(const TransferFigures& figures)
{
    if (!ProgressBarOn())
        return;
    barText_ = platform::EscapeForTerminal(ProgressBarText(figures, columns_));
    drawBar();
    err_ << std::flush;
}

void ConsoleUi::HideProgress()
{
    barText_.clear();
    clearBar();
    err_ << std::flush;
}

// ---- transfers and file operations ----

engine::ExistingFileAction ConsoleUi::ResumeDialog(engine::ResumeQuestion& q)
{
    q.applyToAll = true;
    if (existingAction_ == engine::efResume && !q.resumePossible && !q.targetLarger) {
        say("Status : " + q.fileName + " exists and is not shorter than the remote file; skipped");
        return engine::efSkip;
    }
    switch (existingAction_) {
    case engine::efResume: return engine::efResume;
    case engine::efOverwrite: return engine::efOverwrite;
    case engine::efSkip:
        say("Status : " + q.fileName + " exists; skipped");
        return engine::efSkip;
    default:
        if (q.unfinishedCopy) {
            // Left as it is, a cut-off copy would look like a done file.
            say("Status : " + q.fileName + " is shorter than the remote file: --resume continues it, --overwrite "
                "fetches it again, --skip leaves it");
            q.failUnfinished = true;
            return engine::efCancel;
        }
        say("Status : " + q.fileName + " exists; skipped (use --resume, --overwrite or --skip)");
        return engine::efSkip;
    }
}

void ConsoleUi::ViewFileInternal(const std::string& path) { say("Status : View " + path); }

engine::DialogResult ConsoleUi::YesNoDialog(const engine::DialogStrings& d)
{
    const bool yes = answer_ == Answer::Yes;
    say("Question : " + d.message + (yes ? " - yes" : " - no"));
    return yes ? engine::DialogResult::Yes : engine::DialogResult::No;
}

engine::DialogResult ConsoleUi::InputBox(engine::DialogStrings& d)
{
    say("Question : " + d.message + " - cancelled");
    return engine::DialogResult::Cancel;
}

void ConsoleUi::MessageWindow(const engine::DialogStrings& d) { say("Message : " + d.message); }

void ConsoleUi::LogLineAdded(const std::string& line)
{
    // A refusal the session got over (a FEAT or AUTH TLS the server does not
    // know) is no reason for what happens later: a positive reply forgets it,
    // except the goodbye to our own QUIT after the refusal that ended it.
    const std::string reply = "Status : ";
    if (line.rfind(reply, 0) == 0 && line.size() > reply.size()) {
        const char first = line[reply.size()];
        if (first == '4' || first == '5')
            lastErrorReply_ = line.substr(reply.size());
        else if (first >= '1' && first <= '3' && line.compare(reply.size(), 3, "221") != 0)
            lastErrorReply_.clear();
    }
    say(line);
}

// Shown even with -q: the user has to decide, or learn how to.
engine::CertificateAnswer ConsoleUi::CertificateDialog(const engine::CertificateQuestion& q)
{
    clearBar();
    const std::string where = engine::HostPortText(q.host, q.port);
    err_ << "The certificate of " << where << " is not trusted: " << platform::EscapeForTerminal(q.reason) << "\n"
         << "  SHA-256 fingerprint: " << q.fingerprint << "\n"
         << "  Subject: " << platform::EscapeForTerminal(q.subject) << "\n"
         << "  Issuer:  " << platform::EscapeForTerminal(q.issuer) << "\n"
         << "  Valid:   " << q.notBefore << " to " << q.notAfter << std::endl;
    if (!terminal_) {
        err_ << "To accept this certificate, run again with --trust " << q.fingerprint << std::endl;
        return engine::CertificateAnswer::Cancel;
    }
    err_ << "Trust it [o]nce, [a]lways for " << where << ", or [N]o? " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    const char c = answer.empty() ? 'n' : static_cast<char>(std::tolower(static_cast<unsigned char>(answer[0])));
    if (c == 'o')
        return engine::CertificateAnswer::TrustOnce;
    if (c == 'a')
        return engine::CertificateAnswer::TrustAlways;
    return engine::CertificateAnswer::Cancel;
}

}  // namespace cli
