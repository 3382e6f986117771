#pragma once
// Stands in for the manager: records the topics started and stopped.

#include "DDECallback.h"

#include <string>
#include <vector>

class TopicTargetRecorder : public IDdeTopicTarget {
public:
    void OnTopicStart(const std::string& topic) override { starts.push_back(topic); }
    void OnTopicStop(const std::string& topic) override { stops.push_back(topic); }

    std::vector<std::string> starts;
    std::vector<std::string> stops;
};
