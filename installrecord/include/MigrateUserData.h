#pragma once
// Moves the user data of the earlier version of the editor, kept in a folder of
// its own below the home folder, into the editor's current user data folder,
// and folds its two settings files into "user.ini". Runs once: nothing happens
// when "user.ini" exists already. Silent: it logs nothing and reports nothing;
// what cannot be moved stays where it is.

void MigrateUserData();
