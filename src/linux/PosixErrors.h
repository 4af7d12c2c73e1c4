#pragma once

#include "platform/Result.h"

#include <string>

namespace sonnelo {

// The kind of a system error number.
ErrorKind errorKindOf(int err);
// A failure with the kind of err and the system's words for it ("not a regular file"
// for the file layer's own refusal of a FIFO or folder).
Result errnoFailure(int err);
template <class T> ResultOf<T> errnoFailureOf(int err)
{
    return ResultOf<T>::from(errnoFailure(err));
}

}  // namespace sonnelo
