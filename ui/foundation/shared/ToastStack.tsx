import { Info, CircleCheck, TriangleAlert, CircleAlert, X } from 'lucide-react';
import { useEffect } from 'react';
import { ToastContainer, toast, type ToastContentProps, type IconProps } from 'react-toastify';
import 'react-toastify/dist/ReactToastify.css';
import { LocalStore } from './LocalStore';
import { isToastKind, type ToastKind } from './showToast';

const badges: Record<ToastKind, { icon: typeof Info; className: string }> = {
  info: {
    icon: Info,
    className: 'bg-brand-100 text-brand-700',
  },
  success: {
    icon: CircleCheck,
    className: 'bg-accent-100 text-accent-500',
  },
  warning: {
    icon: TriangleAlert,
    className: 'bg-dark-100 text-dark-700',
  },
  error: {
    icon: CircleAlert,
    className: 'bg-danger-100 text-danger-600',
  },
};

function Badge({ type }: IconProps) {
  const badge = badges[isToastKind(type) ? type : 'info'];
  const Icon = badge.icon;
  return (
    <span className={`flex size-7 items-center justify-center rounded-full ${badge.className}`}>
      <Icon size={16} />
    </span>
  );
}

function CloseButton({ closeToast }: Pick<ToastContentProps, 'closeToast'>) {
  return (
    <button
      type="button"
      aria-label="Close"
      onClick={() => closeToast()}
      className="self-start p-1 opacity-60 hover:opacity-100"
    >
      <X size={14} />
    </button>
  );
}

/** Shows the flash toast left in "bn-message" by code outside the screens, then forgets it. */
function showFlash(): void {
  const text = LocalStore.get('bn-message');
  if (!text) return;
  const category = LocalStore.get('bn-message-category');
  toast(text, {
    type: isToastKind(category) ? category : 'info',
    toastId: 'bn-message',
    onClose: () => {
      LocalStore.clear('bn-message');
      LocalStore.clear('bn-message-category');
    },
  });
}

/** The toast stack at the top right, which also shows flash toasts handed over through storage. */
export function ToastStack() {
  useEffect(() => {
    showFlash();
    window.addEventListener('hearthkit:toast', showFlash);
    return () => window.removeEventListener('hearthkit:toast', showFlash);
  }, []);
  return (
    <ToastContainer
      position="top-right"
      autoClose={5000}
      pauseOnHover
      closeOnClick={false}
      hideProgressBar
      icon={Badge}
      closeButton={CloseButton}
    />
  );
}
