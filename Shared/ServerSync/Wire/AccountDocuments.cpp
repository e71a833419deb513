#include "Shared/ServerSync/Wire/AccountDocuments.h"

#include "Shared/ServerSync/Wire/WireFields.h"

using namespace WireFields;

ServerUser ServerUser::fromJson(const WireJson& json)
{
    expectObject(json, "a user");
    return {required<QString>(json, "id"), required<QString>(json, "email")};
}

WireJson ServerUser::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "id", id);
    put(json, "email", email);
    return json;
}

ServerSession ServerSession::fromJson(const WireJson& json)
{
    expectObject(json, "a session");
    return {required<QString>(json, "accessToken"), required<QString>(json, "refreshToken"),
            required<Instant>(json, "expiresAt"), required<ServerUser>(json, "user")};
}

WireJson ServerSession::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "accessToken", accessToken);
    put(json, "refreshToken", refreshToken);
    put(json, "expiresAt", expiresAt);
    put(json, "user", user);
    return json;
}

ServerCapabilities ServerCapabilities::fromJson(const WireJson& json)
{
    expectObject(json, "the capabilities");
    return {required<qint64>(json, "contract"), optional<bool>(json, "ledgers")};
}

WireJson ServerCapabilities::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "contract", contract);
    put(json, "ledgers", ledgers);
    return json;
}

ServerLedger ServerLedger::fromJson(const WireJson& json)
{
    expectObject(json, "a ledger");
    return {required<QString>(json, "id"), required<QString>(json, "name"), optional<QString>(json, "role")};
}

WireJson ServerLedger::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "id", id);
    put(json, "name", name);
    put(json, "role", role);
    return json;
}

LedgerList LedgerList::fromJson(const WireJson& json)
{
    expectObject(json, "the ledger list");
    return {requiredArray<ServerLedger>(json, "ledgers")};
}

WireJson LedgerList::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "ledgers", ledgers);
    return json;
}

ServerErrorEnvelope::Detail ServerErrorEnvelope::Detail::fromJson(const WireJson& json)
{
    expectObject(json, "an error");
    return {required<QString>(json, "code"), required<QString>(json, "message")};
}

WireJson ServerErrorEnvelope::Detail::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "code", code);
    put(json, "message", message);
    return json;
}

ServerErrorEnvelope ServerErrorEnvelope::fromJson(const WireJson& json)
{
    expectObject(json, "the error envelope");
    return {required<Detail>(json, "error")};
}

WireJson ServerErrorEnvelope::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "error", error);
    return json;
}

WireJson EmptyResponse::toJson() const
{
    return WireJson::object();
}

CredentialsBody CredentialsBody::fromJson(const WireJson& json)
{
    expectObject(json, "the credentials");
    return {required<QString>(json, "email"), required<QString>(json, "password")};
}

WireJson CredentialsBody::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "email", email);
    put(json, "password", password);
    return json;
}

RefreshTokenBody RefreshTokenBody::fromJson(const WireJson& json)
{
    expectObject(json, "the refresh token");
    return {required<QString>(json, "refreshToken")};
}

WireJson RefreshTokenBody::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "refreshToken", refreshToken);
    return json;
}

InviteBody InviteBody::fromJson(const WireJson& json)
{
    expectObject(json, "the invite");
    return {required<QString>(json, "code")};
}

WireJson InviteBody::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "code", code);
    return json;
}
