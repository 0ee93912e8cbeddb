// "Compute S/Key - OTP Response": the challenge on the screen handed to the
// calculator program (winkey in the program directory), the response it
// leaves on the clipboard typed to the host with a CR.
#pragma once
#include <string>

struct TerminalContext;

// The challenge in line: the 9 characters 6 after "s/key", else the 18
// starting with "otp-", else the 9 at column; "" for an empty line.
std::string SkeyChallengeAt(const std::string& line, int column);

// Shows 3133 and returns false when there is no challenge or the
// calculator gives no response; true when the response was sent.
bool SkeyRespond(TerminalContext* ctx, const char* line, int column);
