#pragma once
// Ids that the test plug-in hands out and the loading test looks for.

#define TEST_TOOL_UID "{7e0f0000-0000-0000-0000-000000000001}"
#define TEST_IMAGEFILE_UID "{7e0f0000-0000-0000-0000-000000000002}"
#define TEST_ADJUSTMENT_UID "{7e0f0000-0000-0000-0000-000000000003}"
#define TEST_BRUSHTOOL_UID "{7e0f0000-0000-0000-0000-000000000004}"
// The id under which the application keeps the brush factory.
#define TEST_BRUSHFACTORY_UID "{00000000-0000-0000-0000-000000000002}"

#define TEST_ROUND_BRUSH "{7e0f0000-0000-0000-0000-000000000010}"
#define TEST_PIXMAP_BRUSH "{7e0f0000-0000-0000-0000-000000000011}"

// The one format the test image file plug-in writes.
#define TEST_FORMAT "tst"
