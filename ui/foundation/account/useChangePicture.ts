import { useCallback } from 'react';
import type { ChatApi } from '../chat/ChatApi';
import { chatApi } from '../session/backend';
import { showToast } from '../shared/showToast';
import { useSpace } from '../space/useSpace';
import { changePicture } from './changePicture';

/** The operation that changes the signed-in person's picture from a file, inside a space. */
export function useChangePicture(api: ChatApi = chatApi): (file: File) => Promise<void> {
  const { refresh } = useSpace();
  return useCallback(
    (file: File) =>
      changePicture(file, { api, refresh, toast: (text, kind) => showToast(text, kind) }),
    [api, refresh],
  );
}
