#pragma once

#include "support/failure.h"

#include <QString>

namespace vqts {

// The object that `ref` (a smart pointer) refers to. A null reference fails
// the step that uses it, as an object variable that is not set.
template <typename Ref>
auto &required(const Ref &ref)
{
    if (!ref)
        throw Failure::of(errors::ObjectNotSet);
    return *ref;
}

} // namespace vqts
