import markUrl from './banterly-mark.svg';

/** The product mark as an image; `alt` is empty where the name is written beside it. */
export function ProductMark({
  size,
  alt = '',
  className,
}: {
  size: number;
  alt?: string;
  className?: string;
}) {
  return (
    <img
      src={markUrl}
      width={size}
      height={size}
      alt={alt}
      className={className}
      draggable={false}
    />
  );
}
