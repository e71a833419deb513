/*
 * Gives the account documents their fromJson and toJson through one macro, whose text names the
 * document in decoding errors.
 */
#include "Shared/ServerSync/Wire/AccountDocuments.h"

TALLISK_DOCUMENT_CODING(ServerUser, "a user")
TALLISK_DOCUMENT_CODING(ServerSession, "a session")
TALLISK_DOCUMENT_CODING(ServerCapabilities, "the capabilities")
TALLISK_DOCUMENT_CODING(ServerLedger, "a ledger")
TALLISK_DOCUMENT_CODING(LedgerList, "the ledger list")
TALLISK_DOCUMENT_CODING(ServerErrorEnvelope::Detail, "an error")
TALLISK_DOCUMENT_CODING(ServerErrorEnvelope, "the error envelope")
TALLISK_DOCUMENT_CODING(CredentialsBody, "the credentials")
TALLISK_DOCUMENT_CODING(RefreshTokenBody, "the refresh token")
TALLISK_DOCUMENT_CODING(InviteBody, "the invite")

WireJson EmptyResponse::toJson() const
{
    // An empty object rather than null, since there are no fields to write.
    return WireJson::object();
}
