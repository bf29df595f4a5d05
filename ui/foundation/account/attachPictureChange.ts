import { attachPictureDrop } from './attachPictureDrop';
import { changePicture, type PictureChange } from './changePicture';

/**
 * Makes `element` change the person's picture to a dropped picture file until the returned detach
 * runs. `change` is read at each drop, so it may follow the space it belongs to.
 */
export function attachPictureChange(element: HTMLElement, change: () => PictureChange): () => void {
  return attachPictureDrop(element, (file) => void changePicture(file, change()));
}
