// A module for this version and platform, and one for another version that is not taken.
+ MAYAVERSION:2017 PLATFORM:linux demo 0.9 ./old
DEMO_SETTING = old

+ MAYAVERSION:2018 PLATFORM:linux demo 1.0 ./demo
DEMO_SETTING = on
DEMO_DATA := data
this line is not a setting
