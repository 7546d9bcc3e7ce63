#pragma once
// The kind of value every header field of a request must have on the wire.
// The client's YAML writer fixes these kinds: identifiers and other texts
// are texts (a numeric text is quoted), booleans are YAML booleans, counts
// are integers. A value of another kind comes from a faulty writer and is
// refused rather than read as something it was not meant to be.

#include "utils/value.h"

namespace vorlix::devserver {

// Refuses with 400 when a known header field holds a value of the wrong
// kind. Null counts as absent: the writer sends empty texts, lists and maps
// as a key without value. Fields this server does not know are left alone.
void checkHeaderFields(const Map& fields);

}  // namespace vorlix::devserver
