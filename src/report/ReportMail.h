#pragma once

#include <QString>

// The result codes of a mail hand-over, numbered as the Simple MAPI
// interface numbers them (0 success, 1 user abort, 2 general failure ...).
// MailProgramMissing means no mail program could be started at all.
inline constexpr int MailSuccess = 0;
inline constexpr int MailUserAbort = 1;
inline constexpr int MailFailure = 2;
inline constexpr int MailProgramMissing = -1;

// The name of a mail result code: "SUCCESS", "USER_ABORT", "EMAIL FAILURE",
// ... "NO SUPPORTED"; "UNKNOWN" for any code without a name (7, negative,
// above 26).
QString MapiErrorName(int code);

// Hands one message to the user's mail program, which shows its compose
// window filled in; the user sends from there. Empty arguments are absent
// items. Off Windows the hand-over is `xdg-email` (found on PATH), called
// with --subject, --body, --attach and the recipient address, and waited for.
// The sender and the recipient's display name have no place in that call
// and are not passed on.
//
// Messages (through the desktop services):
// - no mail program can be started (no xdg-email, or it finds no mail
//   client): an information box saying so and naming the attachment's path,
//   so that it can be attached by hand; result MailProgramMissing;
// - a hand-over that failed: "Error detected while sending mail [" + the
//   result's name + "]" (a failed call of the mail program reports its
//   failure as "EMAIL FAILURE"; an attachment that is missing or cannot be
//   read as "ATTACHMENT NOT FOUND" or "ATTACHMENT OPEN FAILURE").
// Returns the result code.
int SendMapiMail(const QString& subject, const QString& body, const QString& attachmentPath,
                 const QString& senderName, const QString& senderAddress, const QString& recipientName,
                 const QString& recipientAddress);

// The text of the information box shown when no mail program is set up.
QString NoMailProgramMessage(const QString& attachmentPath);
