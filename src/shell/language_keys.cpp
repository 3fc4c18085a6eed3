#include "shell/language_keys.h"

#include "shell/menu_table.h"

namespace quil {
namespace {

constexpr LanguageKey kKeys[] = {
    // The menu bar and its pop-up menus.
    {"quil.file", "&File", "Menu bar: File"},
    {"quil.file.open", "&Open...\tCtrl+O", "File > Open...; ROM browser right-click menu: Open"},
    {"quil.file.info", "&Info", "File > Info; ROM browser right-click menu: Rom Info..."},
    {"quil.file.close", "&Close\tF12", "File > Close"},
    {"quil.file.recent", "&Recent", "File > Recent (pop-up)"},
    {"quil.file.changedirectory", "Change Directory",
     "File > Change Directory; ROM browser right-click menu: Change Directory"},
    {"quil.file.refreshdirectory", "Refresh Directory\tCtrl+R", "File > Refresh Directory"},
    {"quil.file.recentdirectories", "Recent Directories", "File > Recent Directories (pop-up)"},
    {"quil.file.capture", "Capture", "File > Capture (pop-up)"},
    {"quil.file.capture.image", "Image\tF3", "File > Capture > Image"},
    {"quil.file.capture.sound", "Sound", "File > Capture > Sound (pop-up)"},
    {"quil.file.capture.movie", "Movie", "File > Capture > Movie (pop-up)"},
    {"quil.file.capture.play", "Play...", "File > Capture > Movie > Play..."},
    {"quil.file.capture.record", "Record...",
     "File > Capture > Sound > Record... and File > Capture > Movie > Record..."},
    {"quil.file.capture.stop", "Stop",
     "File > Capture > Sound > Stop and File > Capture > Movie > Stop"},
    {"quil.file.exit", "E&xit", "File > Exit"},
    {"quil.system", "&System", "Menu bar: System"},
    {"quil.system.reset", "&Reset    \tF1", "System > Reset"},
    {"quil.system.pause", "&Pause\tF2", "System > Pause"},
    {"quil.system.step", "Step\tF9", "System > Step"},
    {"quil.system.save", "Save\tF5", "System > Save"},
    {"quil.system.restore", "Restore\tF7", "System > Restore"},
    {"quil.system.saveas", "Save As...", "System > Save As..."},
    {"quil.system.restorefrom", "Restore from...", "System > Restore from..."},
    {"quil.system.stateslot", "&State slot", "System > State slot (pop-up)"},
    {"quil.system.default", "Default",
     "System > State slot > Default (the date of the saved state follows after a tab)"},
    {"quil.system.limitfps", "Limit FPS\tF4", "System > Limit FPS"},
    {"quil.system.region", "Region", "System > Region (pop-up)"},
    {"quil.system.automatic", "Automatic", "System > Region > Automatic"},
    {"quil.system.cheatsearch", "Cheat Search", "System > Cheat Search"},
    {"quil.options", "&Options", "Menu bar: Options"},
    {"quil.options.fullscreen", "&Fullscreen\tAlt+Enter", "Options > Fullscreen"},
    {"quil.options.video", "&Video ...", "Options > Video ..."},
    {"quil.options.audio", "&Audio", "Options > Audio (pop-up)"},
    {"quil.options.enabled", "Enabled", "Options > Audio > Enabled"},
    {"quil.options.stereo", "Stereo", "Options > Audio > Stereo"},
    {"quil.options.mixer", "Mixer ...", "Options > Audio > Mixer ..."},
    {"quil.options.graph", "Graph", "Options > Audio > Graph"},
    {"quil.options.input", "&Input...", "Options > Input..."},
    {"quil.options.kaillera", "&Kaillera...", "Options > Kaillera..."},
    {"quil.options.cheats", "&Cheats...\tCtrl+C",
     "Options > Cheats...; ROM browser right-click menu: Cheats..."},
    {"quil.options.settings", "&Settings...\tCtrl+S", "Options > Settings..."},
    {"quil.options.rewind", "Rewind and Run-ahead...", "Options > Rewind and Run-ahead..."},
    {"quil.help", "&Help", "Menu bar: Help"},
    {"quil.help.contents", "&Contents...", "Help > Contents..."},
    {"quil.help.homepage", "Homepage", "Help > Homepage"},
    {"quil.help.about", "&About", "Help > About"},

    // Status bar.
    {"quil.status.paused", "Emulation paused.",
     "Status bar, after System > Pause and while the window is in the background"},
    {"quil.status.resumed", "Emulation resumed.", "Status bar, when the pause ends"},
    {"quil.status.recording", "Recording",
     "Status bar, \"Recording: file\" and \"Recording: Complete\" (sound and movies)"},
    {"quil.status.complete", "Complete", "Status bar, \"Recording: Complete\""},
    {"quil.status.playing", "Playing", "Status bar, \"Playing: file\" (movies)"},
    {"quil.status.searching", "Searching...",
     "Status bar, while the ROM browser reads a folder (\"Searching...... folder\")"},
    {"quil.status.sorting", "Sorting...", "Status bar, while the ROM browser sorts its list"},

    // ROM browser.
    {"quil.list.name", "Name", "ROM browser: column header"},
    {"quil.list.size", "Size", "ROM browser: column header"},
    {"quil.list.mapper", "Mapper", "ROM browser: column header"},
    {"quil.list.battery", "Battery", "ROM browser: column header"},
    {"quil.list.yes", "Yes", "ROM browser: Battery column"},
    {"quil.list.no", "No", "ROM browser: Battery column"},
    {"quil.list.changeartwork", "Change Artwork", "ROM browser right-click menu"},
    {"quil.list.refresh", "Refresh", "ROM browser right-click menu"},

    // Options > Settings...
    {"quil.settings.title", "Settings", "Settings dialog: title"},
    {"quil.settings.savepath", "Save Path", "Settings dialog: frame"},
    {"quil.settings.autosavepath", "Store saves in subfolder of program", "Settings dialog"},
    {"quil.settings.customsavepath", "Store saves in the following location:", "Settings dialog"},
    {"quil.settings.screenshotspath", "Screenshots Path", "Settings dialog: frame"},
    {"quil.settings.autoscreenshotspath", "Store screenshots in subfolder of program",
     "Settings dialog"},
    {"quil.settings.customscreenshotspath",
     "Store screenshots in the following location:", "Settings dialog"},
    {"quil.settings.ips", "Ask before using IPS files on rom load", "Settings dialog"},
    {"quil.settings.sleep", "Sleep while emulator is in background", "Settings dialog"},
    {"quil.settings.associate", "Associate .NES files with QUIL", "Settings dialog"},
    {"quil.settings.rombrowser", "Rom Browser", "Settings dialog: label of the browser list"},
    {"quil.settings.language", "Language", "Settings dialog: label of the language list"},
    {"quil.settings.showstartup", "Show startup dialog", "Settings dialog"},
    {"quil.settings.checkversion", "Check for new versions", "Settings dialog"},
    {"quil.settings.browser.none", "Do not show", "Settings dialog: ROM browser list"},
    {"quil.settings.browser.icon", "Small Icon", "Settings dialog: ROM browser list"},
    {"quil.settings.browser.artwork", "Artwork", "Settings dialog: ROM browser list"},
    {"quil.settings.restart", "Changing the language back to the default requires a restart.",
     "Message box when the Settings dialog goes back to English"},

    // Options > Video ...
    {"quil.video.title", "Video Configuration", "Video dialog: title"},
    {"quil.video.display.title", "Display", "Video dialog: page"},
    {"quil.video.emulation.title", "Emulation", "Video dialog: page"},
    {"quil.video.display.windowed", "Windowed", "Video dialog, Display page: frame"},
    {"quil.video.display.resolution", "Resolution", "Video dialog, Display page (twice)"},
    {"quil.video.display.drawingmethod", "Drawing Method", "Video dialog, Display page (twice)"},
    {"quil.video.display.verticalsync", "Vertical Sync windowed display",
     "Video dialog, Display page"},
    {"quil.video.display.fullscreen", "Fullscreen", "Video dialog, Display page: frame"},
    {"quil.video.display.stretch", "Stretch to fill entire screen", "Video dialog, Display page"},
    {"quil.video.display.triplebuffer", "Triple Buffering with Vertical Sync",
     "Video dialog, Display page"},
    {"quil.video.display.autofullscreen", "Go full screen when rom is opened",
     "Video dialog, Display page"},
    {"quil.video.emulation.paletteframe", "Palette", "Video dialog, Emulation page: frame"},
    {"quil.video.emulation.yuvpalette", "YUV (NTSC Generated)", "Video dialog, Emulation page"},
    {"quil.video.emulation.rgbpalette", "RGB", "Video dialog, Emulation page"},
    {"quil.video.emulation.custompalette", "Custom (palettes subfolder)",
     "Video dialog, Emulation page"},

    // Options > Input...
    {"quil.input.title", "Input Configuration", "Input dialog: title"},
    {"quil.input.devices", "Additional Devices:", "Input dialog"},
    {"quil.input.connection", "Connection:", "Input dialog"},
    {"quil.input.disconnected", "Disconnected", "Input dialog: device choice"},
    {"quil.input.joypad", "Joypad", "Input dialog: device choice"},
    {"quil.input.zapper", "Zapper", "Input dialog: device choice"},
    {"quil.input.layout", "Joypad layout", "Input dialog: frame"},
    {"quil.input.autoconfig", "Auto", "Input dialog: button"},
    {"quil.input.setup", "Setup", "Input dialog: button"},

    // File > Capture > Movie > Play...
    {"quil.movie.title", "Movie playback", "Movie playback dialog: title"},
    {"quil.movie.select", "Selected movie for playback", "Movie playback dialog"},
    {"quil.movie.avicaption", "Capture playback to AVI file optionally", "Movie playback dialog"},
    {"quil.movie.saveas", "Save As...", "Movie playback dialog: button"},
    {"quil.movie.video", "Video", "Movie playback dialog: button"},
    {"quil.movie.start", "Start", "Movie playback dialog: button"},
    {"quil.movie.avilink", "Learn about compression at the Quil homepage",
     "Movie playback dialog: link"},
    {"quil.avi.title", "Video Compression", "AVI compression dialog: title"},
    {"quil.avi.compressor", "Compressor:", "AVI compression dialog"},
    {"quil.avi.quality", "Compression quality:", "AVI compression dialog"},

    // Options > Audio > Mixer ...
    {"quil.audio.mute", "Mute", "Audio mixer: the six Mute boxes"},

    // Options > Cheats... and the cheat code dialogs.
    {"quil.ok", "OK", "Buttons of the dialogs"},
    {"quil.cancel", "Cancel", "Buttons of the dialogs"},
    {"quil.cheat.title", "Cheats", "Cheats dialog: title"},
    {"quil.cheat.notes", "Notes:",
     "Cheat code dialogs; also the Cheats dialog, where the English text is "
     "\"Selected cheat notes:\""},
    {"quil.cheat.description", "Description:", "Cheat code dialogs"},
    {"quil.cheat.gamegenie.codes", "Codes: (separate by dash if multiple)",
     "Game Genie code dialog"},
    {"quil.cheat.modify",
     "Right-click to modify, double-click multivalued cheats:", "Cheats dialog"},
    {"quil.cheat.add", "Add", "Cheats dialog, right-click menu (pop-up)"},
    {"quil.cheat.edit", "Edit", "Cheats dialog, right-click menu"},
    {"quil.cheat.remove", "Delete", "Cheats dialog, right-click menu"},
    {"quil.cheat.reset", "Disable All", "Cheats dialog, right-click menu"},
    {"quil.cheat.ext.title", "Cheat Extension", "Cheat Extension dialog: title"},
    {"quil.cheat.ext.info",
     "The code you selected has the following extensions:", "Cheat Extension dialog"},
    {"quil.cheat.add.gamegenie", "Game Genie", "Cheats dialog, right-click menu: Add > Game Genie"},
    {"quil.cheat.add.par", "Pro-Action Replay",
     "Cheats dialog, right-click menu: Add > Pro-Action Replay"},
    {"quil.cheat.search", "Search",
     "Cheats dialog, right-click menu: Search; the group of the cheat search's found cheats"},
    {"quil.cheat.confirmremove", "Are you sure you wish to remove this code?",
     "Cheats dialog: asked before Delete"},
    {"quil.cheat.savefailed", "Unable to save cheats to Quil.cht",
     "Cheats dialog: when the cheat file cannot be written"},
    {"quil.cheat.comma", "Comma characters are not allowed in the description field",
     "Cheat code dialogs: a comma in the description"},
    {"quil.cheat.badgamegenie", "The game genie code entered is invalid",
     "Game Genie dialog: a code that is not a Game Genie code"},
    {"quil.cheat.entercode", "Enter a code before clicking OK",
     "Cheat code dialogs: OK with no code"},
    {"quil.cheat.parseproblem",
     "There was a problem parsing your cheat please make sure it is formatted properly",
     "Pro Action Replay dialog: a code that cannot be read"},
    {"quil.search.title", "Cheat Search", "Cheat Search window: title"},
    {"quil.search.search.tab", " Search ", "Cheat Search window: first tab"},
    {"quil.search.changes.tab", " Changes ", "Cheat Search window: second tab"},
    {"quil.search.all", "Search all addresses", "Cheat Search window, Search page: first search"},
    {"quil.search.inresults",
     "Search addresses in results where value has:", "Cheat Search window, Search page"},
    {"quil.search.increased", "increased", "Cheat Search window, Search page: search mode"},
    {"quil.search.decreased", "decreased", "Cheat Search window, Search page: search mode"},
    {"quil.search.changed", "changed", "Cheat Search window, Search page: search mode"},
    {"quil.search.notchanged", "not changed", "Cheat Search window, Search page: search mode"},
    {"quil.search.value", "Value:", "Cheat Search window, Search page: the exact value box"},
    {"quil.search.button", "Search", "Cheat Search window, Search page: button"},
    {"quil.search.address.column", "Address", "Cheat Search window: list column"},
    {"quil.search.dec.column", "Value (Dec)", "Cheat Search window: list column"},
    {"quil.search.hex.column", "Value (Hex)", "Cheat Search window: list column"},
    {"quil.search.name.column", "Name", "Cheat Search window, Changes page: list column"},
    {"quil.search.add", "Add", "Cheat Search window, Changes page: right-click menu"},
    {"quil.search.edit", "Edit", "Cheat Search window, Changes page: right-click menu"},
    {"quil.search.delete", "Delete", "Cheat Search window, Changes page: right-click menu"},
    {"quil.search.copy", "Copy", "Cheat Search window, Changes page: right-click menu"},
    {"quil.search.edititem", "Edit Item", "Edit Item dialog: title"},
    {"quil.search.address", "Address:", "Edit Item dialog"},
    {"quil.search.name", "Name:", "Edit Item dialog"},
    {"quil.status.nosound", "No sound device: sound is off",
     "Status bar, once, when no sound device can be opened"},
    {"quil.status.notavailable", "Not available yet",
     "Status bar, for a menu command whose window is not built yet"},
    {"quil.status.reset", "Emulation reset.", "Status bar, after System > Reset"},
    {"quil.search.badaddress", "Address is invalid hexadecimal value",
     "Edit Item dialog: an address that is not a hexadecimal number"},
    {"quil.audio.title", "Audio Mixer", "Audio Mixer: title"},
    {"quil.audio.graph", "Audio Graph", "Audio Graph window: title"},
    {"quil.audio.pulse1", "PULSE1", "Audio Mixer: channel group"},
    {"quil.audio.pulse2", "PULSE2", "Audio Mixer: channel group"},
    {"quil.audio.triangle", "TRIANGLE", "Audio Mixer: channel group"},
    {"quil.audio.noise", "NOISE", "Audio Mixer: channel group"},
    {"quil.audio.pcm", "PCM", "Audio Mixer: channel group (the sample channel)"},
    {"quil.audio.vrc6", "VRC6", "Audio Mixer: channel group (Konami VRC6 cartridges)"},
    {"quil.audio.mmc5", "MMC5", "Audio Mixer: channel group (MMC5 cartridges)"},
    {"quil.audio.n163", "N163", "Audio Mixer: channel group (Namco 163 cartridges)"},
    {"quil.audio.vrc7", "VRC7", "Audio Mixer: channel group (Konami VRC7 cartridges)"},
    {"quil.audio.5b", "5B", "Audio Mixer: channel group (Sunsoft 5B cartridges)"},
    {"quil.input.none", "None", "Input Configuration: the controller list's first entry"},
    {"quil.input.player1", "Player 1", "Input Configuration: first page"},
    {"quil.input.player2", "Player 2", "Input Configuration: second page"},
    {"quil.input.autotitle", "Automatic configuration",
     "Input Configuration: title of Auto's questions"},
    {"quil.input.autoquestion", "Configure input device automatically?",
     "Input Configuration: Auto with a controller"},
    {"quil.input.resetquestion", "Reset to keyboard defaults?",
     "Input Configuration: Auto without a controller"},
    {"quil.input.left", "Left:", "Input Configuration: entry"},
    {"quil.input.right", "Right:", "Input Configuration: entry"},
    {"quil.input.up", "Up:", "Input Configuration: entry"},
    {"quil.input.down", "Down:", "Input Configuration: entry"},
    {"quil.input.select", "Select:", "Input Configuration: entry"},
    {"quil.input.start", "Start:", "Input Configuration: entry"},
    {"quil.input.buttonb", "Button B:", "Input Configuration: entry"},
    {"quil.input.buttona", "Button A:", "Input Configuration: entry"},
    {"quil.input.turbob", "Turbo B:", "Input Configuration: entry"},
    {"quil.input.turboa", "Turbo A:", "Input Configuration: entry"},
    {"quil.kaillera.folder",
     "ROM Directory for Kaillera:", "Kaillera dialog: the netplay ROM folder"},
    {"quil.kaillera.info",
     "Read the Quil kaillera help <a href=\"docs\">documentation</a> before playing<br><br>Also "
     "visit the Quil <a href=\"home\">homepage</a> for kaillera guides and what games are popular "
     "on kaillera",
     "Kaillera dialog: information text; keep the two <a href=...> links"},
    {"quil.kaillera.nofiles", "No files were found in the netplay roms folder",
     "Kaillera dialog: Start with no games in the folder"},
    {"quil.kaillera.nofolder", "Please select a ROM path before continuing",
     "Kaillera dialog: Start without a folder"},
    {"quil.kaillera.refresh", "Refresh", "Kaillera dialog: button"},
    {"quil.kaillera.start", "Start", "Kaillera dialog: button"},
    {"quil.kaillera.title", "Kaillera", "Kaillera dialog: title"},
    {"quil.kclient.chat", "Server chat", "Kaillera client: the server chat box"},
    {"quil.kclient.connect", "Connect", "Kaillera client: button"},
    {"quil.kclient.connected", "Connected to %1 as %2",
     "Kaillera client: status line (%1 server, %2 nickname)"},
    {"quil.kclient.connecting", "Connecting to %1 ...", "Kaillera client: status line (%1 server)"},
    {"quil.kclient.connection", "Connection:", "Kaillera client: the connection type list"},
    {"quil.kclient.create", "Create game", "Kaillera client: button"},
    {"quil.kclient.disconnect", "Disconnect", "Kaillera client: button"},
    {"quil.kclient.drop", "Drop", "Kaillera client, in a game: button"},
    {"quil.kclient.emulator", "Emulator", "Kaillera client: games list column"},
    {"quil.kclient.game", "Game", "Kaillera client: games list column"},
    {"quil.kclient.games", "Games", "Kaillera client: the games list"},
    {"quil.kclient.ingame", "Game", "Kaillera client: the game box"},
    {"quil.kclient.join", "Join game", "Kaillera client: button"},
    {"quil.kclient.joined", "* %1 joined", "Kaillera client: chat line (%1 user)"},
    {"quil.kclient.kick", "Kick", "Kaillera client, in a game (owner): button"},
    {"quil.kclient.leave", "Leave", "Kaillera client, in a game: button"},
    {"quil.kclient.left", "* %1 left: %2",
     "Kaillera client: chat line (%1 user, %2 their message)"},
    {"quil.kclient.nick", "Nickname:", "Kaillera client: nickname field"},
    {"quil.kclient.noping", "No answer from the server", "Kaillera client: Ping without an answer"},
    {"quil.kclient.notconnected", "Not connected", "Kaillera client: status line"},
    {"quil.kclient.owner", "Owner", "Kaillera client: games list column"},
    {"quil.kclient.ping", "Ping", "Kaillera client: button; users list column"},
    {"quil.kclient.pinged", "Server ping: %1 ms", "Kaillera client: status line (%1 milliseconds)"},
    {"quil.kclient.players", "Players",
     "Kaillera client: games list column; the players of a game"},
    {"quil.kclient.playing", "Playing %1 as player %2 of %3 (frame delay %4)",
     "Kaillera client: status line (%1 game, %2 player number, %3 players, %4 frames)"},
    {"quil.kclient.quit", "Quil: leaving", "Kaillera client: the message others see when we leave"},
    {"quil.kclient.send", "Send", "Kaillera client: chat button"},
    {"quil.kclient.server", "Server:", "Kaillera client: server field (host:port)"},
    {"quil.kclient.start", "Start", "Kaillera client, in a game (owner): button"},
    {"quil.kclient.status", "Status", "Kaillera client: users and games list column"},
    {"quil.kclient.user", "Name", "Kaillera client: users list column"},
    {"quil.kclient.users", "Users", "Kaillera client: the users list"},
    {"quil.kclient.waiting", "In game: %1", "Kaillera client: status line (%1 game)"},
    {"quil.kclient.connection.1", "LAN", "Kaillera client: connection type 1"},
    {"quil.kclient.connection.2", "Excellent", "Kaillera client: connection type 2"},
    {"quil.kclient.connection.3", "Good", "Kaillera client: connection type 3"},
    {"quil.kclient.connection.4", "Average", "Kaillera client: connection type 4"},
    {"quil.kclient.connection.5", "Low", "Kaillera client: connection type 5"},
    {"quil.kclient.connection.6", "Bad", "Kaillera client: connection type 6"},
    {"quil.rewind.title", "Rewind and Run-ahead", "Rewind and Run-ahead dialog: title"},
    {"quil.rewind.buffer", "Rewind buffer", "Rewind and Run-ahead dialog"},
    {"quil.rewind.seconds", " s", "Rewind and Run-ahead dialog: unit of the buffer"},
    {"quil.rewind.off", "Off", "Rewind and Run-ahead dialog: buffer or run-ahead at 0"},
    {"quil.rewind.speed", "Rewind speed", "Rewind and Run-ahead dialog"},
    {"quil.rewind.normal", "Normal speed", "Rewind and Run-ahead dialog: speed"},
    {"quil.rewind.double", "2x", "Rewind and Run-ahead dialog: speed"},
    {"quil.rewind.key", "Hold to rewind", "Rewind and Run-ahead dialog: the key"},
    {"quil.rewind.runahead", "Run-ahead", "Rewind and Run-ahead dialog"},
    {"quil.rewind.frames", " frames", "Rewind and Run-ahead dialog: unit of run-ahead"},
    {"quil.rewind.indicator", "◀◀ Rewind", "Over the picture while rewinding"},

    // About, start-up and new-version dialogs; File > Info.
    {"quil.about.title", "About Quil", "About dialog: title"},
    {"quil.about.description", "Quil, an emulator of the NES and Famicom for Linux",
     "About dialog: first line"},
    {"quil.about.version", "Version %1", "About dialog: second line; %1 is the version number"},
    {"quil.about.notice", "Copyright © the Quil developers", "About dialog: third line"},
    {"quil.about.homepage",
     "Visit the Quil homepage for updates, feedback, helpful information and ways to support the "
     "project.",
     "About dialog: link text; the word of quil.link.homepage becomes the link"},
    {"quil.about.credit", "The cheat database was put together by its own author and contributors.",
     "About dialog: line below the link text"},
    {"quil.link.homepage", "homepage",
     "About, start-up and new-version dialogs: the word of their texts that opens the home page "
     "(write it as it stands in your translation of those texts)"},
    {"quil.startup.title", "Quil startup", "Start-up dialog: title"},
    {"quil.startup.welcome", "Welcome to Quil", "Start-up dialog: heading"},
    {"quil.startup.text",
     "If you are a new user, read the documentation for how to get started. Existing users, check "
     "out the revision history to learn what's new in this version of Quil.",
     "Start-up dialog: first paragraph; the words of quil.startup.started and quil.startup.history "
     "become links"},
    {"quil.startup.support",
     "If you enjoy using Quil you can learn about how to support the project on the homepage.",
     "Start-up dialog: second paragraph; the word of quil.link.homepage becomes the link"},
    {"quil.startup.started", "started",
     "Start-up dialog: the word of quil.startup.text that opens the manual's getting-started "
     "chapter"},
    {"quil.startup.history", "history",
     "Start-up dialog: the word of quil.startup.text that opens the manual's version history"},
    {"quil.startup.dontshow", "Do not show this dialog again", "Start-up dialog: check box"},
    {"quil.newversion.title", "New version available", "New-version dialog: title"},
    {"quil.newversion.text",
     "A new version of Quil is available at the homepage, please visit the website to download "
     "this new version. New versions usually fix bugs and provide enhancements to the software.",
     "New-version dialog: text; the word of quil.link.homepage becomes the link"},
    {"quil.newversion.nocheck", "Do not check for new versions automatically",
     "New-version dialog: check box"},
    {"quil.rominfo.title", "Rom Information", "Rom Information dialog (File > Info): title"},
    {"quil.rominfo.attribute", "Attribute", "Rom Information dialog: column header"},
    {"quil.rominfo.value", "Value", "Rom Information dialog: column header"},
};

constexpr MenuItemTextKey kMenuItems[] = {
    {kCmdContents, "quil.help.contents"},
    {kCmdHomepage, "quil.help.homepage"},
    {kCmdAbout, "quil.help.about"},
    {kCmdOpen, "quil.file.open"},
    {kCmdInfo, "quil.file.info"},
    {kCmdClose, "quil.file.close"},
    {kCmdChangeDirectory, "quil.file.changedirectory"},
    {kCmdRefreshDirectory, "quil.file.refreshdirectory"},
    {kCmdExit, "quil.file.exit"},
    {kCmdCaptureImage, "quil.file.capture.image"},
    {kCmdMoviePlay, "quil.file.capture.play"},
    {kCmdMovieRecord, "quil.file.capture.record"},
    {kCmdSoundRecord, "quil.file.capture.record"},
    {kCmdMovieStop, "quil.file.capture.stop"},
    {kCmdSoundStop, "quil.file.capture.stop"},
    {kCmdReset, "quil.system.reset"},
    {kCmdPause, "quil.system.pause"},
    {kCmdStep, "quil.system.step"},
    {kCmdSaveState, "quil.system.save"},
    {kCmdRestoreState, "quil.system.restore"},
    {kCmdSaveStateAs, "quil.system.saveas"},
    {kCmdRestoreStateFrom, "quil.system.restorefrom"},
    {kCmdSlotDefault, "quil.system.default"},
    {kCmdLimitFps, "quil.system.limitfps"},
    {kCmdCheatSearch, "quil.system.cheatsearch"},
    {kCmdRegionAutomatic, "quil.system.automatic"},
    {kCmdFullscreen, "quil.options.fullscreen"},
    {kCmdVideo, "quil.options.video"},
    {kCmdInput, "quil.options.input"},
    {kCmdKaillera, "quil.options.kaillera"},
    {kCmdCheats, "quil.options.cheats"},
    {kCmdSettings, "quil.options.settings"},
    {kCmdRewindOptions, "quil.options.rewind"},
    {kCmdAudioEnabled, "quil.options.enabled"},
    {kCmdStereo, "quil.options.stereo"},
    {kCmdMixer, "quil.options.mixer"},
    {kCmdGraph, "quil.options.graph"},
};

constexpr PopupTitleKey kPopupTitles[] = {
    {{0, -1, -1}, "quil.file"},
    {{1, -1, -1}, "quil.system"},
    {{2, -1, -1}, "quil.options"},
    {{3, -1, -1}, "quil.help"},
    {{0, 3, -1}, "quil.file.recent"},
    {{0, 7, -1}, "quil.file.recentdirectories"},
    {{0, 9, -1}, "quil.file.capture"},
    {{0, 9, 1}, "quil.file.capture.sound"},
    {{0, 9, 2}, "quil.file.capture.movie"},
    {{1, 8, -1}, "quil.system.stateslot"},
    {{1, 11, -1}, "quil.system.region"},
    {{2, 3, -1}, "quil.options.audio"},
};

// A text as it stands in a Markdown table cell: the tab written as \t, '|' escaped.
std::string MarkdownCell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t') {
            out += "\\t";
        } else if (c == '|') {
            out += "\\|";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::span<const LanguageKey> LanguageKeys() {
    return kKeys;
}

const LanguageKey* FindLanguageKey(std::string_view key) {
    for (const LanguageKey& k : kKeys) {
        if (key == k.key) return &k;
    }
    return nullptr;
}

std::span<const MenuItemTextKey> MenuItemTextKeys() {
    return kMenuItems;
}

std::span<const PopupTitleKey> PopupTitleKeys() {
    return kPopupTitles;
}

std::string TranslatorKeyTable() {
    std::string table = "| Key | English text | Where it appears |\n|---|---|---|\n";
    for (const LanguageKey& k : kKeys) {
        table += "| `";
        table += k.key;
        table += "` | `";
        table += MarkdownCell(k.english);
        table += "` | ";
        table += MarkdownCell(k.where);
        table += " |\n";
    }
    return table;
}

}  // namespace quil
