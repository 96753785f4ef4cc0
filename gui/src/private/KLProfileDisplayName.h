#pragma once
// A colour profile's description as the user reads it.

#include <QtCore/QString>

class VNCMSProfile;

// The description without the terminating zero that VNCMSProfile::GetInfo
// keeps in it; descriptions are compared and stored as GetInfo gives them.
QString KLProfileDisplayName(const VNCMSProfile& profile);
