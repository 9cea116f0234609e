// The report file "Report_Game.txt" and the trace log "EC_Game.txt". Each line
// opens the file, appends and closes it again, so the file is whole up to its
// last line however the program ends. Texts are CP932 and are written as
// UTF-8 for people reading them here. The trace log is off in normal runs.
//
// Every close that something failed posts is WM_CLOSE with kCloseOnError
// (PostCloseOnError, LogfAndClose): a failed checked access, no memory, a
// stage or replay that cannot be loaded, a surface or font that cannot be
// made, a failed frame, a picture a flow cannot load (its box comes once).
// The main window keeps that mark until it is destroyed, so a close passed
// on later (by a dialog or the pause thread) keeps it, and the run ends with
// status 1, as a failed start does. A plain WM_CLOSE is posted only for the
// player's own closes (the title's Quit, Esc, the result menu's close),
// which end the run with status 0.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win_types.h"

#define T4_PRINTF(f, a) __attribute__((format(printf, f, a)))

// Threads: set by SetLogFile on the window thread before any other thread
// starts; read by every thread after (thread creation orders the two).
extern BOOL g_bLogEnable;

// Stores the switch and the log file's name; gives the stored name.
const char* SetLogFile(BOOL bEnable, const char* pszFileName);
void LogLine(const char* pszText);
void Logf(const char* pszFormat, ...) T4_PRINTF(1, 2);
// WM_CLOSE's wParam when a fault ends the run: the program then exits with
// status 1, so that scripts can tell it from a run the player ended.
constexpr WPARAM kCloseOnError = 1;
// WM_CLOSE with kCloseOnError to the window. Any thread. Once it is
// posted, the game thread makes no more frames: the run ends on the frame
// the fault came in, whenever the window thread takes the close.
BOOL PostCloseOnError(HWND hWnd);
// True from a close on an error posted to the window until ForgetCloseOnError
// (a main window made anew).
bool CloseOnErrorPosted();
void ForgetCloseOnError();
// Logf, then the close on an error, whether the log is on or not.
BOOL LogfAndClose(HWND hWnd, const char* pszFormat, ...) T4_PRINTF(2, 3);

// Creates or empties the report at the given path (CP932, resolved like every
// game path); 1 on success, 0 when it cannot be made.
BOOL OpenReport(const std::string& path);
BOOL Reportf(const char* pszFormat, ...) T4_PRINTF(1, 2);
BOOL ReportAndLogf(const char* pszFormat, ...) T4_PRINTF(1, 2);
// As ReportAndLogf; the same text is then shown in an error box, after the
// line is on disk.
BOOL ReportLogAndErrorBoxf(const char* pszFormat, ...) T4_PRINTF(1, 2);
// Writes the text as one line as it stands (nothing in it is a format).
BOOL ReportLine(const std::string& text);

void FormatString(std::string& out, const char* pszFormat, ...) T4_PRINTF(2, 3);
std::string VFormat(const char* pszFormat, va_list args);

// Tests only: the report's full native path ("" before OpenReport).
std::string ReportFilePathForTests();
