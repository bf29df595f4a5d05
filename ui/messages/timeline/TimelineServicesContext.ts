import { createContext, useContext } from 'react';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { realtimeFeed } from '../../foundation/realtime/pageFeed';
import type { RealtimeFeed } from '../../foundation/realtime/RealtimeFeed';
import { deployment } from '../../foundation/deployment';
import { chatApi, currentAccessToken } from '../../foundation/session/backend';
import { supabase } from '../../foundation/session/dataClient';
import { canvasCodec } from '../attachments/canvasCodec';
import type { ImageCodec } from '../attachments/prepareFile';
import { xhrUploader, type Uploader } from '../attachments/uploadRequest';
import { fileAddresses, type FileAddresses } from '../attachments/fileAddresses';
import { messageReads, type MessageReads } from './messageReads';

/** What the conversation screens talk to: the message reads, the chat service, the live feed and files. */
export interface TimelineServices {
  reads: MessageReads;
  chat: ChatApi;
  feed: RealtimeFeed;
  files: FileAddresses;
  upload: Uploader;
  codec: ImageCodec;
}

/** The page's own backend, used when no provider gives another (tests do). */
const pageServices: TimelineServices = {
  reads: messageReads(supabase),
  chat: chatApi,
  feed: realtimeFeed,
  files: fileAddresses(chatApi),
  upload: xhrUploader({
    baseUrl: deployment.backendUrl,
    publishableKey: deployment.publishableKey,
    accessToken: currentAccessToken,
  }),
  codec: canvasCodec,
};

/** The context that lets tests hand the conversation screens their own backend. */
export const TimelineServicesContext = createContext<TimelineServices>(pageServices);

/** The backend the conversation screens use. */
export function useTimelineServices(): TimelineServices {
  return useContext(TimelineServicesContext);
}
