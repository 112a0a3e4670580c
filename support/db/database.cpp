#include "support/db/database.h"

// Placeholder until the engines land.
namespace vqts::db {
RecordSet::~RecordSet() = default;
} // namespace vqts::db
