#pragma once
// Identifiers the panel logic and its window agree on: controls, timers and message codes.

namespace blockdock {

// Controls. Buttons raise their own id as a command.
inline constexpr int kCloseButton = 1000;
inline constexpr int kSearchResultList = 1007;
inline constexpr int kTabList = 1008;
inline constexpr int kManageLibrariesButton = 2002;
inline constexpr int kFirstCategoryButton = 2080;
inline constexpr int kCategoryButtonCount = 18;
inline constexpr int kLastCategoryCommand = 2099;
inline constexpr int kAddBlockButton = 2100;
inline constexpr int kNewFolderButton = 2101;
inline constexpr int kDeleteBlockButton = 2102;
inline constexpr int kShareFavouritesButton = 2103;
inline constexpr int kLastFavouritesCommand = 2110;
inline constexpr int kEmptyAddBlockButton = 2150;
inline constexpr int kDownloadLibraryButton = 2151;
inline constexpr int kUpdateNowButton = 2152;
inline constexpr int kFeedbackButton = 2153;
inline constexpr int kStatisticsButton = 2154;
inline constexpr int kReplaceButton = 2155;
inline constexpr int kKeepButton = 2156;
inline constexpr int kRetryButton = 2157;
inline constexpr int kClearSearchButton = 2200;
inline constexpr int kSearchButton = 2201;
inline constexpr int kBackButton = 2202;
inline constexpr int kThumbnailGrid = 2213;
inline constexpr int kSearchEdit = 3000;
inline constexpr int kPackageProgressBar = 3001;  // no command; an id only to show and hide it

// Commands without a control.
inline constexpr int kLocalSearchCommand = 2203;
inline constexpr int kOnlineSearchCommand = 2204;
inline constexpr int kRequestedSearchCommand = 2205;

// Panel timers.
inline constexpr int kTimerDownloadStatus = 1001;
inline constexpr int kTimerStartClass = 1002;
inline constexpr int kTimerStartSearch = 1003;
inline constexpr int kTimerCatalogueParse = 1004;
inline constexpr int kTimerCatalogueRefresh = 1005;
inline constexpr int kTimerAutoDownload = 1006;
inline constexpr int kTimerRepaintRightEdge = 1007;
inline constexpr int kTimerMissingFavourites = 1008;
inline constexpr int kTimerShowStartLibrary = 1009;
inline constexpr int kTimerSyncStatus = 1010;
inline constexpr int kTimerRebuildTabs = 1011;
inline constexpr int kTimerShowTab = 2000;
inline constexpr int kTimerRepaintFavourites = 2001;

// Copy-data codes the host sends.
inline constexpr unsigned kCopyDataReload = 411;
inline constexpr unsigned kCopyDataOpen = 412;
inline constexpr unsigned kCopyDataOperation = 413;
inline constexpr unsigned kCopyDataSearch = 414;
inline constexpr unsigned kCopyDataUserToken = 415;
inline constexpr unsigned kCopyDataUserIdentity = 416;

// Requests to the host (UM_HOST_REQUEST lParam).
inline constexpr int kRequestInsert = 9;
inline constexpr int kRequestInsertYL = 10;
inline constexpr int kRequestSignIn = 12;
inline constexpr int kRequestFeedback = 13;
inline constexpr int kRequestReminder = 14;
inline constexpr int kRequestStatistics = 16;
inline constexpr int kRequestInsertPMMC = 17;

// The first two tabs; libraries follow.
inline constexpr int kRecentlyUsedTab = 0;
inline constexpr int kFavouritesTab = 1;

// Tab markers.
inline constexpr int kMarkerNormal = 0;
inline constexpr int kMarkerUpdate = 1;
inline constexpr int kMarkerNotDownloaded = 2;

} // namespace blockdock
