// A result as one text, "ok" or "err:<text>", so that a table row carries its whole expected
// outcome and one comparison checks it.
#pragma once

#include <string>

#include "common/result.hpp"

namespace ulvo::test {

template <class T> std::string outcome_of(const Result<T>& result) {
    return result ? std::string("ok") : "err:" + result.error();
}

} // namespace ulvo::test
