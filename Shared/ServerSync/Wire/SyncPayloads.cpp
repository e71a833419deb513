/*
 * Defines keys() and the JSON coding of the payload structs through one macro. Each keys() builds
 * its set from the struct's field list on the first call and returns that same static set
 * afterwards; C++ initialises it once even when threads race. A key added to fields() therefore
 * needs no edit here, but a new payload type needs its own line below.
 */
#include "Shared/ServerSync/Wire/SyncPayloads.h"

// Every payload reads, writes and names its keys from its one field list.
#define TALLISK_PAYLOAD_CODING(P, what)                                                                                       \
    const QSet<QString>& P::keys()                                                                                           \
    {                                                                                                                        \
        static const QSet<QString> names = PayloadFields::keys<P>();                                                        \
        return names;                                                                                                        \
    }                                                                                                                        \
    TALLISK_DOCUMENT_CODING(P, what)

TALLISK_PAYLOAD_CODING(TransactionPayload, "a transaction payload")
TALLISK_PAYLOAD_CODING(CategoryPayload, "a category payload")
TALLISK_PAYLOAD_CODING(BudgetPayload, "a budget payload")
TALLISK_PAYLOAD_CODING(AccountPayload, "an account payload")
TALLISK_PAYLOAD_CODING(TransferPayload, "a transfer payload")
TALLISK_PAYLOAD_CODING(RatePayload, "a rate payload")
