#pragma once

namespace sonnelo {

// One long operation run by the progress window on its worker thread. progressWork
// does the whole operation and returns when it has finished, failed or been cancelled.
class CProgressWorker {
public:
    virtual ~CProgressWorker() = default;
    virtual void progressWork() = 0;
};

}  // namespace sonnelo
