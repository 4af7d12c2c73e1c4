#pragma once

// The POSIX wrappers live with the Linux file layer (linux/PosixIo.h). This header
// keeps them reachable for the engines that still call them directly, until those
// reach their files through FileSystem; nothing new includes it.
#include "../../linux/PosixIo.h"
