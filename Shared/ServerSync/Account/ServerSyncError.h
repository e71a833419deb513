#pragma once

#include <QString>

#include <exception>
#include <string>

// The sync client's own failures, each with the text the screens show as it is.
class ServerSyncError : public std::exception {
public:
    enum class Kind { response, invalidURL, insecureURL, notSignedIn };

    // The address the texts and the address field show as an example.
    static inline const QString exampleServer = QStringLiteral("https://tallisk.example.com");

    static ServerSyncError response(const QString& text) { return ServerSyncError(Kind::response, text); }
    static ServerSyncError invalidURL();
    static ServerSyncError insecureURL();
    static ServerSyncError notSignedIn();

    Kind kind() const { return m_kind; }
    // The user-facing description.
    const QString& text() const { return m_text; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

    // The text for `message` of any failure caught at a public operation's edge: our own errors
    // give their text, platform errors (network, JSON, store) their own description.
    static QString describe(const std::exception& error);
    // The same for the exception being handled; call only inside a catch block.
    static QString describeCurrent();

private:
    ServerSyncError(Kind kind, const QString& text) : m_kind(kind), m_text(text), m_utf8(text.toStdString()) {}

    Kind m_kind;
    QString m_text;
    std::string m_utf8;
};
