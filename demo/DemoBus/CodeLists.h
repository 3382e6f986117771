#pragma once
// The code lists of the client sessions: a request on "SUB/<group>/<suffix>" carries a run of
// "+code" and "-code" that adds codes to or drops them from the list of that suffix (one list per
// client session). The snapshot batches for the session are made from its list. With a file the
// lists outlive the process: a restarted DemoBus serves the sessions that registered before it,
// which do not register again while their bus connection stays up.

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CCodeLists {
public:
    // Loads the lists the file holds and writes them back there after every change.
    void KeepIn(const std::string& file);
    // Applies a request; "OK", or "ERR" (and the list unchanged) for a topic or text out of form.
    std::string Apply(const std::string& topic, const std::string& text);
    // The codes of a suffix in the order they were added; empty when there is none.
    std::vector<std::string> CodesOf(const std::string& suffix) const;
    // Every session's list, by suffix.
    std::map<std::string, std::vector<std::string>> Lists() const;

private:
    void Save() const;

    std::string m_file;
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_lists;
};
