#pragma once

#include <QString>

namespace velmio {

// What lies under a point of the timeline.
struct TimelineHit {
    enum class Kind {
        None,
        Row,              // the row itself (a tap toggles its selection)
        BodyText,         // the body, where a drag selects text
        Link,             // `href`
        Chip,             // reaction chip `index`
        PollOption,       // option `index`
        Attachment,       // attachment `index`
        AttachmentDelete, // the close button of attachment `index`
        Preview,          // link preview card `index`
        Action,           // action bar button `index` (an ActionBarLayout::Action)
        QuickReaction,    // quick reaction `index`
        AddReaction,      // the strip's add button
        Status, // an own message's read count or delivery state (only read, never pressed)
    };

    Kind kind = Kind::None;
    int row = -1;
    int index = -1;
    QString href;
    int textPosition = -1; // BodyText and Link: the position in the body

    bool operator==(const TimelineHit&) const = default;
};

} // namespace velmio
