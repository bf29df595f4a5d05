import { ChatError } from '../../foundation/chat/ChatError';
import { uploadPath } from '../../foundation/chat/endpoints/files';
import { attachmentShape } from '../../foundation/chat/endpoints/recordShapes';
import { record } from '../../foundation/chat/shape';
import type { Attachment } from '../timeline/types';
import type { PreparedFile } from './prepareFile';

/** Where uploads go: the chat service's address, its key and the caller's access token. */
export interface UploadTarget {
  baseUrl: string;
  publishableKey: string;
  accessToken: () => Promise<string | null>;
}

/** Sends one prepared file to a channel, reporting progress from 0 to 1; yields the attachment. */
export type Uploader = (
  channelId: string,
  prepared: PreparedFile,
  onProgress: (progress: number) => void,
) => Promise<Attachment>;

const refusedText = 'The upload was refused. Please try again.';
const networkText = 'The upload failed. Check your connection and try again.';

/** The form of an upload, its fields in the order the service reads them. */
export function uploadForm(prepared: PreparedFile): FormData {
  const form = new FormData();
  form.append('filename', prepared.name);
  form.append('contentType', prepared.type);
  if (prepared.width !== undefined && prepared.height !== undefined) {
    form.append('width', String(prepared.width));
    form.append('height', String(prepared.height));
  }
  form.append('file', prepared.data, prepared.name);
  if (prepared.thumbnail) form.append('thumbnail', prepared.thumbnail, 'thumbnail.jpg');
  return form;
}

/** The attachment of a successful answer, or the error a refused one carries. */
export function readUploadAnswer(status: number, body: string): Attachment {
  let parsed: unknown;
  try {
    parsed = body === '' ? null : JSON.parse(body);
  } catch {
    parsed = null;
  }
  if (status < 200 || status > 299) {
    const own = (parsed as { error?: unknown } | null)?.error;
    throw new ChatError(status, typeof own === 'string' && own !== '' ? own : refusedText);
  }
  return record({ attachment: attachmentShape })(parsed, 'answer').attachment;
}

/** Uploads through one multipart request with progress, as the chat service's own calls are sent. */
export function xhrUploader(target: UploadTarget): Uploader {
  return async (channelId, prepared, onProgress) => {
    const token = await target.accessToken();
    if (!token) throw new ChatError(401, 'Please sign in again.');
    return new Promise<Attachment>((resolve, reject) => {
      const request = new XMLHttpRequest();
      request.open('POST', `${target.baseUrl}/functions/v1/chat${uploadPath(channelId)}`);
      request.setRequestHeader('Authorization', `Bearer ${token}`);
      request.setRequestHeader('apikey', target.publishableKey);
      request.upload.onprogress = (event) => {
        if (event.lengthComputable && event.total > 0) onProgress(event.loaded / event.total);
      };
      request.onload = () => {
        try {
          resolve(readUploadAnswer(request.status, request.responseText));
        } catch (thrown) {
          reject(thrown instanceof Error ? thrown : new Error(refusedText));
        }
      };
      request.onerror = () => reject(new ChatError(0, networkText));
      request.onabort = () => reject(new ChatError(0, networkText));
      request.send(uploadForm(prepared));
    });
  };
}
