// The calculator's window: the challenge list (control 1000, Ctrl-V pastes
// the clipboard into it), the masked secret (1001), the response (1002),
// six words (1003) or hex (1004), Compute (1005) and OK (1).
#pragma once
#include <QString>

#include <string>

class QDialog;

// The response for a challenge text, or an explanation starting with '!'.
// The secret is wiped and emptied.
std::string WinkeyRespond(const std::string& challengeText, std::string* secret, bool hex);

QDialog* CreateWinkeyWindow(const QString& challenge);
// Puts the computed response (or nothing) on the clipboard.
void WinkeyFinish(QDialog* window);
