// What a function that takes the connection requires of its caller, said once in its header's
// REQUIRES line and checked once at the entry of its definition by the macro of the same clause
// (in checked builds only: util/invariant_check.h). A test reads both and holds them together
// (tests/architecture/contracts_test.cpp):
//
//   header words                              check at entry
//   "connection locked"                       TDM_REQUIRES_LOCK(db)
//   "inside the caller's write transaction"   TDM_REQUIRES_WRITE_TX(db)   (the lock as well)
//   "no transaction open"                     TDM_REQUIRES_NO_TRANSACTION(db)
//
// A connection that is not shared behind a lock (one owner) counts as locked by its owner.
//
// The macros name only the connection's own questions, so this header stands below the connection
// (db/connection.h), whose functions check their clauses with them too: a file that expands one
// includes the connection's header for the class it takes.
#pragma once

#include "util/invariant_check.h"

// The calling thread holds the lock the connection is shared behind.
#define TDM_REQUIRES_LOCK(db) \
    TDM_ASSERT((db).lock_held_by_this_thread(), "the connection used without holding its lock")

// The caller holds the lock and has its write transaction (or a dry run) open: the function
// writes and leaves the commit to the caller.
#define TDM_REQUIRES_WRITE_TX(db) \
    (TDM_REQUIRES_LOCK(db),       \
     TDM_ASSERT((db).in_write_transaction(), "a writer called outside its caller's write transaction"))

// No transaction is open on the connection: the function opens and ends its own.
#define TDM_REQUIRES_NO_TRANSACTION(db) \
    TDM_ASSERT(!(db).in_transaction(), "called inside a transaction, which it opens and ends itself")
