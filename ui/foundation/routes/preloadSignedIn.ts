/**
 * Starts loading the scripts of the signed-in frame and the channel screen while the session is
 * still being read from the keychain, so that a start with a stored session finds them ready.
 */
export function preloadSignedIn(): void {
  void import('./SignedInRouter');
  void import('./SpaceRoute');
  void import('../../messages/channel/ChannelScreen');
}
