/*
 * Takes the progress reports of a job and keeps them for a test to read, the newest state beside a
 * full history of texts and values. One mutex guards all the fields, so a job on another thread
 * can report while the test reads. Each getter locks by itself and returns a copy, so two getters
 * called in a row may see different moments of a running job.
 */
#pragma once

#include "platform/ProgressSink.h"

#include <mutex>
#include <string>
#include <vector>

namespace sonnelo::test {

// ProgressSink that keeps the latest state and every text it was given.
class RecordingProgressSink : public ProgressSink {
public:
    void setProgressText(const std::string& text, const std::string* optional) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text = text;
        // A null optional leaves the earlier one in place, so optional() may belong to an older
        // text than text().
        if (optional)
            m_optional = *optional;
        m_texts.push_back(text);
    }
    void setProgressRange(double minValue, double maxValue) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_min = minValue;
        m_max = maxValue;
    }
    void setProgressValue(double value) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = value;
        m_values.push_back(value);
        // Grows in step with m_values, so valueCalls() equals values().size() without copying the
        // list.
        ++m_valueCalls;
    }

    std::string text() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }
    std::string optional() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_optional;
    }
    std::vector<std::string> texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }
    double minimum() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_min;
    }
    double maximum() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_max;
    }
    double value() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }
    // Every value given, in order.
    std::vector<double> values() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }
    int valueCalls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_valueCalls;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
    std::string m_optional;
    std::vector<std::string> m_texts;
    double m_min = 0.0;
    double m_max = 0.0;
    double m_value = 0.0;
    std::vector<double> m_values;
    int m_valueCalls = 0;
};

}  // namespace sonnelo::test
