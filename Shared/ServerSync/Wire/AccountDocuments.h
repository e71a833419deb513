/*
 * Describes the JSON documents exchanged with the server about accounts, ledgers and errors as
 * plain structs. Each struct with data pairs its keys with its members in fields(), and the
 * fromJson and toJson generated in the source file walk that list. Reading stops with a
 * DecodingError at the first required key that is missing or of the wrong kind, while a
 * std::optional member may be absent. Documents nest by using one struct as a member of another.
 */
#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/PayloadField.h"
#include "Shared/ServerSync/Wire/WireJson.h"

#include <QString>

#include <optional>
#include <tuple>
#include <vector>

// The documents of authentication, capabilities, shared ledgers and errors. Each lists its keys once,
// in `fields()`, in the order they are written.

struct ServerUser {
    QString id;
    QString email;

    // A new member must be added here as well, or it is neither read nor written.
    static auto fields() { return std::tuple{PayloadField{"id", &ServerUser::id}, PayloadField{"email", &ServerUser::email}}; }
    static ServerUser fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const ServerUser&) const = default;
};

// Answer of login, registration and refresh; also the form kept in the keychain.
struct ServerSession {
    QString accessToken;
    QString refreshToken;
    Instant expiresAt{};
    ServerUser user;

    // None of these is optional, so a saved session lacking any key fails to decode. A key added
    // later should be a std::optional if sessions already stored must stay readable.
    static auto fields()
    {
        using P = ServerSession;
        return std::tuple{PayloadField{"accessToken", &P::accessToken}, PayloadField{"refreshToken", &P::refreshToken},
                          PayloadField{"expiresAt", &P::expiresAt}, PayloadField{"user", &P::user}};
    }
    static ServerSession fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const ServerSession&) const = default;
};

// sync() consults these values before it uses shared ledgers or pushes settings.
struct ServerCapabilities {
    qint64 contract = 0;
    // Empty when the server does not send the key, which is different from an explicit false.
    std::optional<bool> ledgers;

    static auto fields()
    {
        return std::tuple{PayloadField{"contract", &ServerCapabilities::contract}, PayloadField{"ledgers", &ServerCapabilities::ledgers}};
    }
    static ServerCapabilities fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const ServerCapabilities&) const = default;
};

// One shared budget space.
struct ServerLedger {
    QString id;
    QString name;
    // Carried, never interpreted.
    std::optional<QString> role;

    static auto fields()
    {
        using P = ServerLedger;
        return std::tuple{PayloadField{"id", &P::id}, PayloadField{"name", &P::name}, PayloadField{"role", &P::role}};
    }
    static ServerLedger fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const ServerLedger&) const = default;
};

// The array sits under a key instead of being the whole document. An empty array gives an empty
// list, but a missing "ledgers" key is an error.
struct LedgerList {
    std::vector<ServerLedger> ledgers;

    static auto fields() { return std::tuple{PayloadField{"ledgers", &LedgerList::ledgers}}; }
    static LedgerList fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const LedgerList&) const = default;
};

// Body of a response outside 200-299, when the server sends one.
struct ServerErrorEnvelope {
    // The inner object of {"error": {"code": ..., "message": ...}}. Both keys are required, so an
    // error body of another shape throws instead of giving empty texts.
    struct Detail {
        QString code;
        QString message;

        static auto fields() { return std::tuple{PayloadField{"code", &Detail::code}, PayloadField{"message", &Detail::message}}; }
        static Detail fromJson(const WireJson& json);
        WireJson toJson() const;
        bool operator==(const Detail&) const = default;
    };
    Detail error;

    static auto fields() { return std::tuple{PayloadField{"error", &ServerErrorEnvelope::error}}; }
    static ServerErrorEnvelope fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const ServerErrorEnvelope&) const = default;
};

// The result of calls whose response body is not read at all.
struct EmptyResponse {
    // The argument is ignored, so this cannot fail whatever JSON it is given.
    static EmptyResponse fromJson(const WireJson&) { return {}; }
    WireJson toJson() const;
    bool operator==(const EmptyResponse&) const = default;
};

// Login and registration body.
struct CredentialsBody {
    QString email;
    QString password;

    // Writing puts the password into the JSON in plain text, so the result should not be logged.
    static auto fields()
    {
        return std::tuple{PayloadField{"email", &CredentialsBody::email}, PayloadField{"password", &CredentialsBody::password}};
    }
    static CredentialsBody fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const CredentialsBody&) const = default;
};

// Refresh and logout body.
struct RefreshTokenBody {
    // The same key as in ServerSession, but sent here alone, without the access token.
    QString refreshToken;

    static auto fields() { return std::tuple{PayloadField{"refreshToken", &RefreshTokenBody::refreshToken}}; }
    static RefreshTokenBody fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const RefreshTokenBody&) const = default;
};

// Joining a shared ledger.
struct InviteBody {
    QString code;

    static auto fields() { return std::tuple{PayloadField{"code", &InviteBody::code}}; }
    static InviteBody fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const InviteBody&) const = default;
};
