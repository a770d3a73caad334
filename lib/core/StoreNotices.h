// What the stores tell the person about their files, once for each file and kind of trouble: a
// file that could not be read whole and was set aside, a save that did not reach its file. The
// first telling of each is logged and handed to the notification area through the presenter the
// shell installs; tests install a hook that collects them instead.
#pragma once

#include <functional>
#include <string>

namespace halyard {

// A notice for the notification area: its name (one per file and kind, so that a notice shown
// again replaces its earlier self), title and text.
using TStoreNoticePresenter =
    std::function<void(const std::string& name, const std::string& title, const std::string& text)>;

// Tells `text` under `title`, logged at `location` (level 2) and shown in the notification area,
// unless `fileName` has told `kind` already; true when it was told now. Never raises.
bool TellStoreTrouble(const std::string& fileName, const std::string& kind,
                      const std::string& title, const std::string& text,
                      const std::string& location);
// Tells an event that names something new each time (a copy kept beside a file), logged and
// shown like a trouble, without being remembered. Never raises.
void TellStoreEvent(const std::string& fileName, const std::string& title, const std::string& text,
                    const std::string& location);
// A save that reached `fileName`: a failure after it is told again, of whatever kind.
void StoreTroubleEnded(const std::string& fileName);
// Whether `fileName` has told a trouble of any kind since it last ended.
bool StoreTroubleTold(const std::string& fileName);

// The notification area's side (an empty function removes it).
void SetStoreNoticePresenter(TStoreNoticePresenter presenter);
// Replaces the presenter for a test (an empty function restores it).
void SetStoreNoticeHook(TStoreNoticePresenter hook);
// Forgets every telling (tests start over).
void ForgetStoreNotices();

}  // namespace halyard
