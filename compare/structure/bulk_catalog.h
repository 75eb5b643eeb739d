#pragma once
// When a structure or index pass reads a side's catalog for all its objects in one call rather
// than one call per object. Worker thread.

#include <cstddef>

#include "db/database_source.h"
#include "engine/session.h"

namespace zentab {

// A call for every object of the owner returns the owner's whole catalog: worth it when the pass
// describes at least two objects and at least a sixteenth of the `listed` objects of the side
// (one call costs a round trip; a row of the whole catalog costs little).
inline bool readsInBulk(const Session& session, const DatabaseSource& side, std::size_t objects,
                        std::size_t listed) {
    constexpr std::size_t kFewestObjects = 2;
    constexpr std::size_t kShareOfListed = 16;
    return session.catalogInBulk && !side.b_IsSnapshot && objects >= kFewestObjects &&
           objects * kShareOfListed >= listed;
}

} // namespace zentab
