#pragma once

#include <QColor>

namespace velmio {

// The square tile behind a file's icon and the icon's colour.
struct AttachmentTileColors {
    QColor background;
    QColor icon;
};

// The file tiles' colours by kind of file (AppTheme::attachments).
struct AttachmentPalette {
    AttachmentTileColors image{0xFFECFDF5, 0xFF059669};
    AttachmentTileColors video{0xFFF5F3FF, 0xFF7C3AED};
    AttachmentTileColors audio{0xFFFDF4FF, 0xFFC026D3};
    AttachmentTileColors pdf{0xFFFEF2F2, 0xFFDC2626};
    AttachmentTileColors archive{0xFFFEFCE8, 0xFFCA8A04};
    AttachmentTileColors spreadsheet{0xFFF0FDF4, 0xFF16A34A};
    AttachmentTileColors text{0xFFF1F5F9, 0xFF475569};
    AttachmentTileColors code{0xFFEFF6FF, 0xFF2563EB};
    AttachmentTileColors file{0xFFE3E8EA, 0xFF5C6E72};
};

} // namespace velmio
