import { createClient } from '@supabase/supabase-js';
import { connectionFetch } from '../connection/pageConnection';
import { deployment } from '../deployment';
import { currentAccessToken } from './backend';

/**
 * The backend library's table, remote-procedure and realtime clients, signed with the session of
 * the page's authentication client (`backend.ts`): the realtime client asks for the current token
 * on every heartbeat, and each request for it when sent. Not part of the first screen's script.
 */
export const supabase = createClient(deployment.backendUrl, deployment.publishableKey, {
  accessToken: currentAccessToken,
  global: { fetch: connectionFetch },
});
