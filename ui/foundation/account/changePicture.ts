import { errorMessage } from '../chat/errorMessage';
import type { ToastKind } from '../shared/showToast';
import { makeSquarePicture, type Imaging } from './makeSquarePicture';

/** What changing the picture needs: the chat service, the space's reload and a toast. */
export interface PictureChange {
  api: { post: (path: string, body: object) => Promise<unknown> };
  refresh: () => Promise<void>;
  toast: (text: string, kind: ToastKind) => void;
  imaging?: Imaging;
}

/** Prepares, uploads and reloads the person's picture, reporting by toast; nothing changes locally before the upload succeeds. */
export async function changePicture(file: Blob, change: PictureChange): Promise<void> {
  try {
    const dataUrl = await makeSquarePicture(file, change.imaging);
    await change.api.post('/profile/avatar', { dataUrl });
    await change.refresh();
    change.toast('Picture updated.', 'success');
  } catch (error) {
    change.toast(errorMessage(error), 'error');
  }
}
