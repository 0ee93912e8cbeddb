// The FTP server's window and the server behind it: it serves the
// download directory on the address given (the one the session uses),
// anonymous and read-only, or to one user whose password is typed into the
// window (never stored, never logged). The server itself is pyftpdlib, run
// as a child with an argument vector; the account reaches it on a pipe.
// The window is registered in the window directory once the server listens
// (or has failed). One window per process.
#pragma once
#include "ftpd_config.h"
#include "platform/types.h"

#include <string>

class QWidget;

// Builds the window for config around hwnd (the registered window), with
// the server script at script. Controls carry object names: "anonymous",
// "named", "user", "password", "uploads", "apply".
QWidget* CreateFtpdWindow(HWND hwnd, const FtpdConfig& config, const std::string& script);
// Starts the server with config's user and *password (wiped here); a user
// without a password falls back to anonymous.
void StartFtpdServer(std::string* password);
// Shows why nothing can be served and registers the window anyway, so the
// program that started us sees it.
void FailFtpdServer(const std::string& problem);
void StopFtpdServer();
void DestroyFtpdWindow();
